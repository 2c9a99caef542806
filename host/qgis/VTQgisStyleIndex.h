#pragma once

// Internal to the QGIS host.

#include <QByteArray>
#include <QHash>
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

    /// Reads the file, after checkStyleLibraryFile; false, with the reason,
    /// when it is not a style library QGIS could import. An index that
    /// failed to read holds no symbols.
    bool read(const QString& path, QString* reason);

    QStringList names() const;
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

    QString m_path;
    /// The file as UTF-8, which the spans index.
    QByteArray m_data;
    QHash<QString, QVector<Span>> m_symbols;
    /// Files of the first style format, whose symbols refer to each other,
    /// are left to QGIS to import whole.
    std::unique_ptr<QgsStyle> m_whole;
    QVector<QByteArray> m_open;
    int m_symbolBegin = -1;
    bool m_rootSeen = false;
    bool m_symbolsSeen = false;
};
