// The plug-in's message routing alone in a library of its own, so that a
// test can load and unload it as QGIS loads and unloads the plug-in.

#include "VTPluginMessages.h"

extern "C" Q_DECL_EXPORT QObject* vtCreatePluginMessages(const QString* tab)
{
    return new VTPluginMessages(*tab, nullptr);
}
