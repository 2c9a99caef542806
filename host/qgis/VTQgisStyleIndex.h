#pragma once

// Internal to the QGIS host.

#include "VTStyleLibraryXml.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QgsStyle;
class QgsSymbol;

/// The symbols of a QGIS style XML file (what QGIS's Style Manager exports),
/// known by name and type after a light scan of the file, each parsed only
/// when it is first asked for, as QgsStyle::importXml would parse it. A
/// library of thousands of symbols then costs one pass over its bytes, and
/// only the symbols a user's classes need are ever built.
class VTQgisStyleIndex
{
public:
    VTQgisStyleIndex();
    ~VTQgisStyleIndex();
    VTQgisStyleIndex(const VTQgisStyleIndex&) = delete;
    VTQgisStyleIndex& operator=(const VTQgisStyleIndex&) = delete;

    /// Reads the file through checkStyleLibraryFile and keeps the bytes it
    /// checked, from which every symbol is later parsed; false, with the
    /// reason, when the check refuses it or it is not a style library QGIS
    /// could import. An index that failed to read holds no symbols.
    bool read(const QString& path, QString* reason);
    /// read over bytes checked elsewhere, from the source named (in
    /// reasons) by origin; refused, with its reason, when the check refused
    /// them.
    bool read(const StyleLibraryCheck& check, const QString& origin, QString* reason);

    QStringList names() const;
    /// Every symbol the file declares, with its symbol layer classes.
    const QList<StyleLibrarySymbol>& declared() const;
    /// Whether QGIS imported the file whole, as it does files of the first
    /// style format: its symbols are then all parsed already.
    bool isImportedWhole() const;
    /// Whether the file holds a symbol of that name where QGIS reads one.
    bool holds(const QString& name) const;
    /// Whether the named symbol may be of that QGIS symbol type ("marker",
    /// "line", "fill"), answered without parsing it where the file says.
    bool mayBeOfType(const QString& name, const QString& type) const;
    /// A new symbol, or null when the file has none of that name that QGIS
    /// can read.
    std::unique_ptr<QgsSymbol> symbol(const QString& name) const;

private:
    struct Span
    {
        int begin = 0;
        int end = 0;
        QString type;
    };

    bool scan(QString* reason);
    int markupEnd(int at) const;
    bool startElement(int at, int end, QString* reason);
    bool endElement(int at, int end, QString* reason);
    void addSymbol(int begin, int end);
    bool readRoot(int at, int end, QString* reason);
    bool importWhole(QString* reason);

    QString m_path;
    /// The bytes the check passed, while they are read.
    QByteArray m_checked;
    /// The checked bytes as UTF-8, which the spans index.
    QByteArray m_data;
    QList<StyleLibrarySymbol> m_declared;
    QHash<QString, QVector<Span>> m_symbols;
    /// Files of the first style format, whose symbols refer to each other,
    /// and of versions the scan does not know are left to QGIS whole.
    std::unique_ptr<QgsStyle> m_whole;
    QSet<QString> m_wholeNames;
    QVector<QByteArray> m_open;
    int m_symbolBegin = -1;
    bool m_rootSeen = false;
    bool m_symbolsSeen = false;
};
