#pragma once

#include <QString>

// PLACEHOLDER: a stand-in for the full safety check of a style XML file
// before QGIS parses it. It only makes sure the path names a regular file
// (not a folder, a pipe or a device, whose reading could block) of bounded
// size. Every parse of a style library passes through this one function, so
// the full check replaces this body and nothing else.

/// Whether the style library file may be parsed; false with the reason, a
/// sentence for the user's log, when it may not.
bool checkStyleLibraryFile(const QString& path, QString* reason);
