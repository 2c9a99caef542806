#include "VTQgisStyleIndex.h"

#include "VTStyleLibraryXml.h"

#include <qgsreadwritecontext.h>
#include <qgsstyle.h>
#include <qgssymbol.h>
#include <qgssymbollayerutils.h>

#include <QDir>
#include <QDomDocument>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <cstring>

namespace {

const QByteArray kRoot = QByteArrayLiteral("qgis_style");
const QByteArray kSymbols = QByteArrayLiteral("symbols");
const QByteArray kSymbol = QByteArrayLiteral("symbol");

/// The file's text as UTF-8, whatever encoding it declares; empty, with the
/// reason, when that encoding is unknown.
QByteArray utf8Of(const QByteArray& bytes, QString* reason)
{
    if (QTextCodec* bom = QTextCodec::codecForUtfText(bytes, nullptr))
        return bom->name() == "UTF-8" ? bytes : bom->toUnicode(bytes).toUtf8();
    static const QRegularExpression declared(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const QRegularExpressionMatch match = declared.match(QString::fromLatin1(bytes.left(256)));
    if (!match.hasMatch() || match.captured(1).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return bytes;
    QTextCodec* codec = QTextCodec::codecForName(match.captured(1).toLatin1());
    if (!codec) {
        *reason = QStringLiteral("its encoding \"%1\" is unknown").arg(match.captured(1));
        return QByteArray();
    }
    return codec->toUnicode(bytes).toUtf8();
}

QByteArray nameOfTag(const QByteArray& data, int from)
{
    int to = from;
    while (to < data.size() && !std::strchr(" \t\r\n/>", data.at(to)))
        ++to;
    return data.mid(from, to - from);
}

/// The attributes of the start tag data[at, end), read as XML reads them.
QXmlStreamAttributes attributesOf(const QByteArray& data, int at, int end)
{
    QByteArray tag = data.mid(at, end - at);
    if (!tag.endsWith("/>")) {
        tag.chop(1);
        tag.append("/>");
    }
    QXmlStreamReader reader(tag);
    return reader.readNextStartElement() ? reader.attributes() : QXmlStreamAttributes();
}

} // namespace

VTQgisStyleIndex::VTQgisStyleIndex() = default;
VTQgisStyleIndex::~VTQgisStyleIndex() = default;

bool VTQgisStyleIndex::read(const QString& path, QString* reason)
{
    // Everything reads the bytes the check read and passed, never the file
    // again: what changes in it afterwards reaches no parser.
    return read(checkStyleLibraryFile(path), path, reason);
}

bool VTQgisStyleIndex::read(const StyleLibraryCheck& check, const QString& origin, QString* reason)
{
    m_path = origin;
    QString refusal = check.reason;
    if (refusal.isEmpty()) {
        m_checked = check.bytes;
        m_declared = check.symbols;
        m_data = utf8Of(m_checked, &refusal);
        if (refusal.isEmpty())
            scan(&refusal);
    }
    m_checked.clear();
    // A library QGIS imported whole keeps its symbols in QGIS's style.
    if (m_whole)
        m_data.clear();
    if (!refusal.isEmpty()) {
        m_data.clear();
        m_declared.clear();
        m_symbols.clear();
        m_whole.reset();
    }
    m_open.clear();
    if (reason)
        *reason = refusal;
    return refusal.isEmpty();
}

// One pass over the markup: the root and its version, and where each symbol
// directly below the first <symbols> element begins and ends. Text between
// tags is never looked at.
bool VTQgisStyleIndex::scan(QString* reason)
{
    int pos = 0;
    while (pos < m_data.size() && !m_whole) {
        pos = m_data.indexOf('<', pos);
        if (pos < 0)
            break;
        const int end = markupEnd(pos);
        if (end < 0) {
            *reason = QStringLiteral("it ends inside markup begun at byte %1").arg(pos);
            return false;
        }
        const char next = pos + 1 < m_data.size() ? m_data.at(pos + 1) : '\0';
        if (next == '/' && !endElement(pos, end, reason))
            return false;
        if (next != '/' && next != '!' && next != '?' && !startElement(pos, end, reason))
            return false;
        pos = end;
    }
    if (m_whole)
        return true;
    if (!m_rootSeen)
        *reason = QStringLiteral("it holds no XML element");
    else if (!m_open.isEmpty())
        *reason = QStringLiteral("it ends inside <%1>").arg(QString::fromUtf8(m_open.last()));
    return reason->isEmpty();
}

/// The offset just past the markup that starts at `at`, or -1 when the
/// file ends inside it.
int VTQgisStyleIndex::markupEnd(int at) const
{
    const auto startsWith = [this, at](const char* marker) {
        const int length = static_cast<int>(std::strlen(marker));
        return at + length <= m_data.size() && std::memcmp(m_data.constData() + at, marker, length) == 0;
    };
    const auto past = [this](int from, const char* marker) {
        const int found = m_data.indexOf(marker, from);
        return found < 0 ? -1 : found + static_cast<int>(std::strlen(marker));
    };
    if (startsWith("<!--"))
        return past(at + 4, "-->");
    if (startsWith("<![CDATA["))
        return past(at + 9, "]]>");
    if (startsWith("<?"))
        return past(at + 2, "?>");
    // A start or end tag, or a declaration whose internal subset may hold
    // '>' within brackets; quoted values may hold '>' anywhere.
    int brackets = 0;
    for (int i = at + 1; i < m_data.size(); ++i) {
        const char c = m_data.at(i);
        if (c == '"' || c == '\'') {
            i = m_data.indexOf(c, i + 1);
            if (i < 0)
                return -1;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            return i + 1;
        }
    }
    return -1;
}

bool VTQgisStyleIndex::startElement(int at, int end, QString* reason)
{
    const QByteArray name = nameOfTag(m_data, at + 1);
    const bool empty = m_data.at(end - 2) == '/';
    if (m_open.isEmpty()) {
        if (m_rootSeen) {
            *reason = QStringLiteral("it holds a second root element <%1>").arg(QString::fromUtf8(name));
            return false;
        }
        m_rootSeen = true;
        if (!readRoot(at, end, reason))
            return false;
    } else if (m_open.size() == 2 && m_open.at(1) == kSymbols && !m_symbolsSeen && name == kSymbol) {
        if (empty)
            addSymbol(at, end);
        else
            m_symbolBegin = at;
    }
    if (!empty)
        m_open.append(name);
    return true;
}

bool VTQgisStyleIndex::endElement(int at, int end, QString* reason)
{
    const QByteArray name = nameOfTag(m_data, at + 2);
    if (m_open.isEmpty() || m_open.last() != name) {
        *reason = QStringLiteral("its </%1> at byte %2 closes no open element").arg(QString::fromUtf8(name)).arg(at);
        return false;
    }
    m_open.removeLast();
    if (m_open.size() == 2 && name == kSymbol && m_symbolBegin >= 0) {
        addSymbol(m_symbolBegin, end);
        m_symbolBegin = -1;
    } else if (m_open.size() == 1 && name == kSymbols) {
        // QGIS reads the first <symbols> element only.
        m_symbolsSeen = true;
    }
    return true;
}

bool VTQgisStyleIndex::readRoot(int at, int end, QString* reason)
{
    const QByteArray name = nameOfTag(m_data, at + 1);
    if (name != kRoot) {
        *reason = QStringLiteral("its root element is <%1>, not <qgis_style>").arg(QString::fromUtf8(name));
        return false;
    }
    const QString version = attributesOf(m_data, at, end).value(QStringLiteral("version")).toString();
    if (version == QLatin1String("1") || version == QLatin1String("2"))
        return true;
    return importWhole(reason);
}

// Files of the first style format, whose symbols refer to each other, and
// versions this scan does not know are QGIS's to judge. QGIS reads a style
// only from a file name: it is given a private copy of the checked bytes.
bool VTQgisStyleIndex::importWhole(QString* reason)
{
    QTemporaryFile copy(QDir(QDir::tempPath()).filePath(QStringLiteral("vtcsm-style-XXXXXX.xml")));
    if (!copy.open() || copy.write(m_checked) != m_checked.size() || !copy.flush()) {
        *reason = QStringLiteral("no private copy could be written for QGIS to read: %1").arg(copy.errorString());
        return false;
    }
    m_whole = std::make_unique<QgsStyle>();
    if (!m_whole->createMemoryDatabase()) {
        *reason = QStringLiteral("QGIS could not make a style to read it into: %1").arg(m_whole->errorString());
        return false;
    }
    if (!m_whole->importXml(copy.fileName())) {
        *reason = QStringLiteral("QGIS cannot read it: %1").arg(m_whole->errorString().replace(copy.fileName(), m_path));
        return false;
    }
    const QStringList names = m_whole->symbolNames();
    m_wholeNames = QSet<QString>(names.cbegin(), names.cend());
    return true;
}

void VTQgisStyleIndex::addSymbol(int begin, int end)
{
    const QXmlStreamAttributes attributes = attributesOf(m_data, begin, end);
    const QString name = attributes.value(QStringLiteral("name")).toString();
    m_symbols[name].append({begin, end, attributes.value(QStringLiteral("type")).toString()});
}

QStringList VTQgisStyleIndex::names() const
{
    if (m_whole)
        return m_whole->symbolNames();
    return m_symbols.keys();
}

const QList<StyleLibrarySymbol>& VTQgisStyleIndex::declared() const { return m_declared; }

bool VTQgisStyleIndex::isImportedWhole() const { return m_whole != nullptr; }

bool VTQgisStyleIndex::holds(const QString& name) const
{
    return m_whole ? m_wholeNames.contains(name) : m_symbols.contains(name);
}

bool VTQgisStyleIndex::mayBeOfType(const QString& name, const QString& type) const
{
    if (m_whole)
        return m_wholeNames.contains(name);
    const QVector<Span> spans = m_symbols.value(name);
    // Of several symbols of one name QGIS keeps the last it can read, which
    // only parsing tells.
    return spans.size() > 1 || (spans.size() == 1 && spans.first().type == type);
}

std::unique_ptr<QgsSymbol> VTQgisStyleIndex::symbol(const QString& name) const
{
    if (m_whole)
        return std::unique_ptr<QgsSymbol>(m_whole->symbol(name));
    const QVector<Span> spans = m_symbols.value(name);
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
        QDomDocument document;
        if (!document.setContent(QString::fromUtf8(m_data.constData() + it->begin, it->end - it->begin)))
            continue;
        std::unique_ptr<QgsSymbol> symbol(
            QgsSymbolLayerUtils::loadSymbol(document.documentElement(), QgsReadWriteContext()));
        if (symbol)
            return symbol;
    }
    return nullptr;
}
