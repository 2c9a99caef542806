#pragma once

#include <QString>

class VTControlSymbolicMapping;

/// What an administrator presets for every profile in QGIS's settings
/// (usually the global settings file), beside the catalogues: the template a
/// new panel opens, and whether a new profile receives the sample catalogue
/// and style library.
namespace VTPluginPreset {
/// "symbolicmapping/defaultTemplate": the name of the template the panel
/// opens at start in place of the one whose name sorts first; empty for none.
QString defaultTemplate();
/// "symbolicmapping/copySamples". Without the key, samples are copied only
/// when no further catalogue is configured: a team's catalogue must not meet
/// a sample template of the same name in each operator's own folder.
bool copySamples();
/// Checks the panel's template entry named `name` (its first, should the
/// name be listed twice), as a pick in the template menu would, so that the
/// panel reads that template when it is first shown. Returns whether there
/// was such an entry; the panel keeps its first template otherwise.
bool checkTemplate(VTControlSymbolicMapping* panel, const QString& name);
} // namespace VTPluginPreset
