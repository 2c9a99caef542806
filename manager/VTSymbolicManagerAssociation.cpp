#include "VTSymbolicManager.h"

void VTSymbolicManager::onDataset() {}

void VTSymbolicManager::onSymbolDb() {}
