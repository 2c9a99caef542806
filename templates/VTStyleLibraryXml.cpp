#include "VTStyleLibraryXml.h"

#include "VTRegularFile.h"
#include "VTTemplateXml.h"
#include "VTXmlQuickCheck.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cstring>
#include <vector>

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


const QByteArray QgisDocumentType = QByteArrayLiteral("<!DOCTYPE qgis_style>");

// QGIS writes a library as plain UTF-8 under a bare document type, which
// declares nothing. Such a file is proven well-formed within the depth limit
// by one quick pass over its bytes; having no entities, it needs no count of
// them. Whatever the quick pass cannot prove goes through the full parser,
// which alone refuses, so every refusal reads as it always has.
bool provesPlainLibrary(const QByteArray& bytes)
{
    int start = 0;
    if (bytes.startsWith(QgisDocumentType)) {
        start = QgisDocumentType.size();
        // After a document type only space and the root may come, never the
        // byte-order mark or declaration the quick pass accepts at a start.
        int first = start;
        while (first < bytes.size() && std::strchr(" \t\r\n", bytes.at(first)) && bytes.at(first) != '\0')
            ++first;
        if (first + 1 >= bytes.size() || bytes.at(first) != '<' || bytes.at(first + 1) == '?')
            return false;
    }
    return provesPlainXml(reinterpret_cast<const uchar*>(bytes.constData()) + start, bytes.size() - start,
                          StyleLibraryDepthLimit, nullptr);
}

// Collects the symbols of a library provesPlainLibrary passed, as
// SymbolCollector does over the parser's tokens: there every '<' opens a
// tag (text and quoted values hold none), so tags are found by a byte
// search and only the few attributes wanted are read.
class PlainSymbolCollector
{
public:
    PlainSymbolCollector(const QByteArray& bytes, QList<StyleLibrarySymbol>& symbols)
        : m_data(bytes.constData()), m_end(bytes.constData() + bytes.size()), m_symbols(symbols)
    {
    }

    /// The root element's name.
    QByteArray collect()
    {
        QByteArray root;
        for (const char* at = m_data; (at = next(at)) != nullptr;) {
            if (at[1] == '/') {
                m_path.pop_back();
                at += 2;
                continue;
            }
            const char* name = at + 1;
            const char* nameEnd = name;
            while (nameEnd < m_end && !std::strchr(" \t\r\n/>", *nameEnd))
                ++nameEnd;
            const char* tagEnd = endOfTag(nameEnd);
            m_path.emplace_back(name, int(nameEnd - name));
            if (m_path.size() == 1)
                root = QByteArray(name, int(nameEnd - name));
            visit(at, tagEnd);
            if (tagEnd[-2] == '/')
                m_path.pop_back();
            at = tagEnd;
        }
        return root;
    }

private:
    using Name = std::pair<const char*, int>;

    const char* next(const char* from) const
    {
        for (const char* at = from; at < m_end; ++at) {
            at = static_cast<const char*>(std::memchr(at, '<', size_t(m_end - at)));
            if (!at)
                return nullptr;
            if (at[1] != '!')
                return at;
        }
        return nullptr;
    }

    // Just past the '>' of the tag whose name ends at from.
    const char* endOfTag(const char* from) const
    {
        for (const char* at = from; at < m_end; ++at) {
            if (*at == '"' || *at == '\'')
                at = static_cast<const char*>(std::memchr(at + 1, *at, size_t(m_end - at - 1)));
            else if (*at == '>')
                return at + 1;
        }
        return m_end;
    }

    bool pathIs(int index, const char* name) const
    {
        const Name& entry = m_path.at(size_t(index));
        return entry.second == int(std::strlen(name)) && std::memcmp(entry.first, name, size_t(entry.second)) == 0;
    }

    void visit(const char* tag, const char* tagEnd)
    {
        const int depth = int(m_path.size());
        if (depth == 3 && pathIs(1, "symbols") && pathIs(2, "symbol")) {
            m_symbols.append({attribute(tag, tagEnd, "name"), {}});
            m_inSymbol = true;
        } else if (depth <= 3) {
            m_inSymbol = false;
        } else if (m_inSymbol && pathIs(depth - 1, "layer")) {
            const QString layerClass = attribute(tag, tagEnd, "class");
            if (!m_symbols.last().layerClasses.contains(layerClass))
                m_symbols.last().layerClasses.append(layerClass);
        }
    }

    // The value of the named attribute, as the parser reads it; empty when
    // the tag lacks it.
    static QString attribute(const char* tag, const char* tagEnd, const char* name)
    {
        const int length = int(std::strlen(name));
        for (const char* at = tag + 1; at < tagEnd; ++at) {
            if (*at == '"' || *at == '\'') {
                at = static_cast<const char*>(std::memchr(at + 1, *at, size_t(tagEnd - at - 1)));
                continue;
            }
            if (!std::strchr(" \t\r\n", *at) || tagEnd - at <= length || std::memcmp(at + 1, name, size_t(length)))
                continue;
            const char* after = at + 1 + length;
            while (std::strchr(" \t\r\n", *after))
                ++after;
            if (*after != '=')
                continue;
            ++after;
            while (std::strchr(" \t\r\n", *after))
                ++after;
            const char* valueEnd = static_cast<const char*>(std::memchr(after + 1, *after, size_t(tagEnd - after - 1)));
            return valueOf(tag, tagEnd, name, after + 1, valueEnd);
        }
        return QString();
    }

    // A value without references or line breaks is its bytes; the parser
    // reads any other (normalising space, expanding references).
    static QString valueOf(const char* tag, const char* tagEnd, const char* name, const char* value,
                           const char* valueEnd)
    {
        bool plain = true;
        for (const char* at = value; at < valueEnd && plain; ++at)
            plain = !std::strchr("&\t\r\n", *at);
        if (plain)
            return QString::fromUtf8(value, int(valueEnd - value));
        QByteArray element(tag, int(tagEnd - tag));
        if (!element.endsWith("/>")) {
            element.chop(1);
            element.append("/>");
        }
        QXmlStreamReader reader(element);
        reader.setNamespaceProcessing(false);
        return reader.readNextStartElement() ? reader.attributes().value(QLatin1String(name)).toString() : QString();
    }

    const char* const m_data;
    const char* const m_end;
    QList<StyleLibrarySymbol>& m_symbols;
    std::vector<Name> m_path;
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
    if (provesPlainLibrary(bytes) && PlainSymbolCollector(bytes, check.symbols).collect() == "qgis_style") {
        check.bytes = bytes;
        return check;
    }
    check.symbols.clear();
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
    const VTResult opened = openRegularFile(file, path);
    if (!opened.done()) {
        check.reason = opened.reason;
        return check;
    }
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
