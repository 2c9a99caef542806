#include "VTStyleLibraryXml.h"

#include "VTRegularFile.h"
#include "VTTemplateXml.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

QString tooLarge(qint64 size)
{
    return QStringLiteral("it holds %1 bytes, more than the %2 a style library may hold")
        .arg(size)
        .arg(StyleLibrarySizeLimit);
}

// Collects the symbols of <qgis_style><symbols><symbol name=…> and the
// class of every <layer> below each, sub-symbols included.
class SymbolCollector
{
public:
    explicit SymbolCollector(QList<StyleLibrarySymbol>& symbols) : m_symbols(symbols) {}

    void visit(const QXmlStreamReader& reader, int depth)
    {
        while (m_path.size() >= depth)
            m_path.removeLast();
        m_path.append(reader.qualifiedName().toString());
        if (depth == 1)
            m_root = m_path.first();
        if (depth == 3 && m_path.at(1) == QLatin1String("symbols") && m_path.at(2) == QLatin1String("symbol")) {
            m_symbols.append({reader.attributes().value(QLatin1String("name")).toString(), {}});
            m_inSymbol = true;
        } else if (depth <= 3) {
            m_inSymbol = false;
        } else if (m_inSymbol && m_path.last() == QLatin1String("layer")) {
            const QString layerClass = reader.attributes().value(QLatin1String("class")).toString();
            if (!m_symbols.last().layerClasses.contains(layerClass))
                m_symbols.last().layerClasses.append(layerClass);
        }
    }

    const QString& root() const { return m_root; }

private:
    QList<StyleLibrarySymbol>& m_symbols;
    QStringList m_path;
    QString m_root;
    bool m_inSymbol = false;
};

} // namespace

StyleLibraryCheck checkStyleLibrary(const QByteArray& bytes)
{
    StyleLibraryCheck check;
    if (bytes.size() > StyleLibrarySizeLimit) {
        check.reason = tooLarge(bytes.size());
        return check;
    }
    SymbolCollector collector(check.symbols);
    TemplateReadError error;
    if (!checkBoundedXml(bytes, StyleLibraryDepthLimit, &error,
                         [&collector](const QXmlStreamReader& reader, int depth) { collector.visit(reader, depth); })) {
        check.symbols.clear();
        check.reason = error.toString();
        return check;
    }
    if (collector.root() != QLatin1String("qgis_style")) {
        check.symbols.clear();
        check.reason = QStringLiteral("the root element is \"%1\", not \"qgis_style\"").arg(collector.root());
        return check;
    }
    check.bytes = bytes;
    return check;
}

StyleLibraryCheck checkStyleLibraryFile(const QString& path)
{
    StyleLibraryCheck check;
    QFile file;
    if (!openRegularFile(file, path, &check.reason))
        return check;
    // The size is known before anything is read. A file growing meanwhile is
    // cut one byte past what it held; those bytes are what is checked and
    // handed on. (QIODevice::read reserves all it is asked for.)
    const qint64 size = file.size();
    if (size > StyleLibrarySizeLimit) {
        check.reason = tooLarge(size);
        return check;
    }
    const QByteArray bytes = file.read(size + 1);
    if (file.error() != QFileDevice::NoError) {
        check.reason = QStringLiteral("cannot be read: %1").arg(file.errorString());
        return check;
    }
    return checkStyleLibrary(bytes);
}
