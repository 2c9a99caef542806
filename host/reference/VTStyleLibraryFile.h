#pragma once

#include "GXStyle.h"

#include <QString>

/// Style libraries stored as readable text, one library per file:
///
///     # comment lines start with '#'
///     library Topographic
///     # kind  name   colour    outline   size  pattern
///     point   1101   #d62728   #000000   9     triangle
///     line    2101   #1f77b4   #1f77b4   2.5   dash
///     fill    4101   #f4c7a1   #8c564b   1     hatch
///
/// Kinds: point, line, fill (or area). Colours as #rrggbb or #aarrggbb.
/// Patterns by name or number: circle square triangle cross star (points),
/// solid dash dot dashdot (lines), solid hatch crosshatch horizontal (fills).
/// A name holding blanks is written in double quotes, with \" and \\ inside.
class VTHOST_EXPORT VTStyleLibraryFile
{
public:
    /// Extension of library files in the style folder.
    static QString suffix();
    /// The folder beside the application that the host loads at start.
    static QString defaultFolder();

    /// The library stored in the file, or null when the file cannot be read.
    /// Lines that cannot be understood are skipped; a file without a
    /// "library" line names the library after the file.
    static VTObjects::GXRefPtr<VTObjects::GXStyleDB> read(const QString& path);
    /// Writes the library; false when the file cannot be written.
    static bool write(const VTObjects::GXStyleDB* styleDb, const QString& path);
    /// Adds every library file of the folder, in file-name order, to the
    /// host's style system; returns how many were added.
    static int loadFolder(const QString& folder);
};
