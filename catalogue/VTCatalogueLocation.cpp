/*
 * Gives the waiting count read by operationWaiting() its storage.
 */
#include "VTCatalogueLocation.h"

// Zero means none waits; await() raises it around its loop.
int VTCatalogueLocation::s_waiting = 0;
