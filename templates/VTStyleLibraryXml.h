#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// Largest style library file read. QGIS's own default library is under a
/// megabyte; a library a person exports, even with pictures embedded, stays
/// far below this, and QGIS's document parser needs several times a file's
/// size in memory.
constexpr qint64 StyleLibrarySizeLimit = 64 * 1024 * 1024;

/// Deepest element nesting a style library may have, the root counting as
/// 1. Symbols inside symbol layers and nested option maps stay below thirty
/// levels; QGIS's document parser recurses once a level, so a library nested
/// thousands deep would exhaust its stack.
constexpr int StyleLibraryDepthLimit = 256;

/// A symbol a style library declares, by the symbol layer classes it and its
/// sub-symbols name.
struct StyleLibrarySymbol
{
    QString name;
    QStringList layerClasses;
};

/// What the check found in a style library: the bytes it checked (which are
/// the bytes to hand on, so that nothing changed in the file after the check
/// reaches the parser) and its symbols, or why it is refused.
struct StyleLibraryCheck
{
    QByteArray bytes;
    QList<StyleLibrarySymbol> symbols;
    /// Empty when the library passed.
    QString reason;

    bool passed() const { return reason.isEmpty(); }
};

/// Checks the bytes of a QGIS style XML document before QGIS's own parser
/// sees them: well-formed XML no larger than StyleLibrarySizeLimit, nested no
/// deeper than StyleLibraryDepthLimit, with entity references that stay
/// within the template reader's expansion limit, and a "qgis_style" root.
StyleLibraryCheck checkStyleLibrary(const QByteArray& bytes);

/// checkStyleLibrary over a file, which is read only when it is (after
/// following links) a regular file within the size limit.
StyleLibraryCheck checkStyleLibraryFile(const QString& path);
