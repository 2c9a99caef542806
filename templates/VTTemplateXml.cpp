#include "VTTemplateXml.h"

#include "VTRegularFile.h"
#include "VTSymbolicFeature.h"
#include "VTXmlQuickCheck.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStandardItemModel>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

enum class Node { Document, Template, Feature, Fields, Field, Ignored };

bool nameIs(const QStringRef& name, QLatin1String expected)
{
    return name.size() == expected.size() && name.compare(expected, Qt::CaseInsensitive) == 0;
}

// What an element is worth where it stands; an element that does not count
// there is ignored together with everything inside it.
Node childNode(Node parent, const QStringRef& name)
{
    switch (parent) {
    case Node::Document:
        return nameIs(name, QLatin1String("template")) ? Node::Template : Node::Ignored;
    case Node::Template:
        return nameIs(name, QLatin1String("feature")) ? Node::Feature : Node::Ignored;
    case Node::Feature:
        if (nameIs(name, QLatin1String("fields")))
            return Node::Fields;
        return nameIs(name, QLatin1String("feature")) ? Node::Feature : Node::Ignored;
    case Node::Fields:
        return nameIs(name, QLatin1String("field")) ? Node::Field : Node::Ignored;
    default:
        return Node::Ignored;
    }
}

qint32 integerOf(const QStringRef& text)
{
    return text.toInt(nullptr, 10);
}

TemplateInfo headerOf(const QXmlStreamAttributes& attributes)
{
    TemplateInfo info;
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QStringRef name = attribute.qualifiedName();
        if (name == QLatin1String("name"))
            info.name = attribute.value().toString();
        else if (name == QLatin1String("symbolDb"))
            info.symbolDb = attribute.value().toString();
    }
    return info;
}

VTSymbolicFeature featureOfAttributes(const QXmlStreamAttributes& attributes)
{
    VTSymbolicFeature feature;
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QStringRef name = attribute.qualifiedName();
        if (name == QLatin1String("code"))
            feature.code = attribute.value().toString();
        else if (name == QLatin1String("name"))
            feature.name = attribute.value().toString();
        else if (name == QLatin1String("type"))
            feature.type = integerOf(attribute.value());
        else if (name == QLatin1String("datasetName"))
            feature.datasetName = attribute.value().toString();
        else if (name == QLatin1String("renderField"))
            feature.renderField = attribute.value().toString();
    }
    return feature;
}

VTSymbolicField fieldOfAttributes(const QXmlStreamAttributes& attributes)
{
    VTSymbolicField field;
    // In a file, a field without "fieldType" is 0, not the record's default.
    field.fieldType = 0;
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QStringRef name = attribute.qualifiedName();
        if (name == QLatin1String("fieldName"))
            field.fieldName = attribute.value().toString();
        else if (name == QLatin1String("fieldAliasName"))
            field.fieldAliasName = attribute.value().toString();
        else if (name == QLatin1String("value"))
            field.value = attribute.value().toString();
        else if (name == QLatin1String("fieldType"))
            field.fieldType = integerOf(attribute.value());
    }
    return field;
}

// Builds the feature tree out of the model's sight. An item joins its parent
// only once its own subtree is complete and its record stored; whatever is
// left unfinished when reading fails dies with the builder.
class FeatureTreeBuilder
{
public:
    FeatureTreeBuilder(bool checkable, const QMap<int, QIcon>& icons) : m_checkable(checkable), m_icons(icons) {}

    void startFeature(const QXmlStreamAttributes& attributes)
    {
        Open open;
        open.feature = featureOfAttributes(attributes);
        open.item.reset(new QStandardItem(featureItemText(open.feature.code, open.feature.name)));
        if (m_checkable) {
            open.item->setCheckable(true);
            open.item->setCheckState(Qt::Unchecked);
        }
        m_open.push_back(std::move(open));
    }

    void addField(const QXmlStreamAttributes& attributes)
    {
        m_open.back().feature.fields.append(fieldOfAttributes(attributes));
    }

    void finishFeature()
    {
        Open open = std::move(m_open.back());
        m_open.pop_back();
        QStandardItem* item = open.item.get();
        const bool group = item->hasChildren();
        item->setIcon(m_icons.value(group ? 0 : open.feature.type));
        if (group && m_checkable)
            item->setAutoTristate(true);
        setFeatureOf(item, open.feature);
        if (m_open.empty())
            m_rows.push_back(std::move(open.item));
        else
            m_open.back().item->appendRow(open.item.release());
    }

    void clear()
    {
        m_open.clear();
        m_rows.clear();
    }

    QList<QStandardItem*> takeRows()
    {
        QList<QStandardItem*> rows;
        rows.reserve(int(m_rows.size()));
        for (std::unique_ptr<QStandardItem>& row : m_rows)
            rows.append(row.release());
        m_rows.clear();
        return rows;
    }

private:
    struct Open
    {
        std::unique_ptr<QStandardItem> item;
        VTSymbolicFeature feature;
    };

    const bool m_checkable;
    const QMap<int, QIcon>& m_icons;
    std::vector<Open> m_open;
    std::vector<std::unique_ptr<QStandardItem>> m_rows;
};

// Entity expansion happens inside the parser, before a token reaches us: an
// attribute made of 50,000 references to a 4,000-character entity becomes a
// 200-million-character value in one step, and so does an attribute default
// of the document type while the document type itself is parsed. So the bytes
// before the root element are looked at before the parser gets them; a file
// that declares entities (or whose encoding hides such a declaration from a
// byte search) has its references counted first, and is refused when they
// would add more than TemplateEntityExpansionLimit characters.
class PrologGuard : public QIODevice
{
public:
    explicit PrologGuard(QIODevice& source) : m_source(source) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    bool tripped() const { return m_tripped; }
    // Called once the root element has begun: nothing after it can declare an entity.
    void release() { m_watching = false; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_tripped)
            return 0;
        const qint64 count = m_source.read(data, maxSize);
        if (count > 0 && m_watching && suspicious(data, int(count))) {
            m_tripped = true;
            return 0;
        }
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static constexpr int KeywordSize = 8; // "<!ENTITY"

    bool suspicious(const char* data, int size)
    {
        const QByteArray chunk = QByteArray::fromRawData(data, size);
        const bool first = m_seen == 0;
        m_seen += size;
        // A NUL byte means UTF-16 or UTF-32, where the keyword is not a plain byte run.
        if (chunk.contains('\0') || (first && !declaresUtf8(chunk)))
            return true;
        const QByteArray seam = m_tail + chunk.left(KeywordSize - 1);
        m_tail = chunk.right(KeywordSize - 1);
        return seam.contains("<!ENTITY") || chunk.contains("<!ENTITY");
    }

    // Whether the document starts as UTF-8: no mark or the UTF-8 mark, and no
    // declared encoding or UTF-8.
    static bool declaresUtf8(const QByteArray& head)
    {
        if (head.startsWith("\xfe\xff") || head.startsWith("\xff\xfe"))
            return false;
        const int start = head.startsWith("\xef\xbb\xbf") ? 3 : 0;
        if (head.mid(start, 5) != "<?xml")
            return true;
        const int end = head.indexOf("?>", start);
        const QByteArray declaration = head.mid(start, end < 0 ? 512 : end - start);
        const int at = declaration.indexOf("encoding");
        if (at < 0)
            return true;
        const QByteArray rest = declaration.mid(at + 8).trimmed();
        if (!rest.startsWith('='))
            return false;
        const QByteArray value = rest.mid(1).trimmed();
        const QByteArray name = value.mid(1, value.indexOf(value.left(1), 1) - 1).toUpper();
        return name == "UTF-8" || name == "UTF8";
    }

    QIODevice& m_source;
    QByteArray m_tail;
    qint64 m_seen = 0;
    bool m_watching = true;
    bool m_tripped = false;
};

// Characters added by expanding entity references, counted over a decoded
// document. Declarations are found by text, wherever they stand (a
// declaration inside a comment or a value only makes the count larger), so
// the count never falls short of what the parser would build.
class EntityCount
{
public:
    explicit EntityCount(const QString& text) : m_text(text) {}

    // The characters added, saturating just above the limit.
    qint64 added()
    {
        if (!collectDeclarations())
            return Unbounded;
        qint64 total = 0;
        forEachReference(m_text, [&](const QString& name) { total = qMin(total + expandedLength(name, 0), Unbounded); });
        return total;
    }

private:
    static constexpr qint64 Unbounded = TemplateEntityExpansionLimit + 1;
    static constexpr int ChainLimit = 64;

    static bool isNameChar(QChar c)
    {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':') || c == QLatin1Char('-') ||
            c == QLatin1Char('.') || c.unicode() >= 0x80;
    }

    // Calls visit with the name of every "&name;" in text.
    template <typename Visit>
    static void forEachReference(const QString& text, Visit visit)
    {
        const int size = text.size();
        for (int at = text.indexOf(QLatin1Char('&')); at >= 0; at = text.indexOf(QLatin1Char('&'), at + 1)) {
            int end = at + 1;
            while (end < size && isNameChar(text.at(end)))
                ++end;
            if (end < size && end > at + 1 && text.at(end) == QLatin1Char(';'))
                visit(text.mid(at + 1, end - at - 1));
        }
    }

    // False when a parameter entity is declared: its references rebuild the
    // document type out of reach of a text count.
    bool collectDeclarations()
    {
        const QLatin1String keyword("<!ENTITY");
        for (int at = m_text.indexOf(keyword); at >= 0; at = m_text.indexOf(keyword, at + 1)) {
            int pos = skipSpace(at + keyword.size());
            if (pos < m_text.size() && m_text.at(pos) == QLatin1Char('%'))
                return false;
            const int nameStart = pos;
            while (pos < m_text.size() && !m_text.at(pos).isSpace())
                ++pos;
            const QString name = m_text.mid(nameStart, pos - nameStart);
            pos = skipSpace(pos);
            if (pos >= m_text.size())
                break;
            const QChar quote = m_text.at(pos);
            if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
                continue; // an external entity, which the parser never reads
            const int close = m_text.indexOf(quote, pos + 1);
            if (close < 0)
                break;
            m_values.insert(name, m_text.mid(pos + 1, close - pos - 1));
        }
        return true;
    }

    int skipSpace(int pos) const
    {
        while (pos < m_text.size() && m_text.at(pos).isSpace())
            ++pos;
        return pos;
    }

    qint64 expandedLength(const QString& name, int chain)
    {
        const auto known = m_lengths.constFind(name);
        if (known != m_lengths.constEnd())
            return *known;
        const auto value = m_values.constFind(name);
        if (value == m_values.constEnd())
            return 1; // a character reference, a predefined entity or one the parser rejects
        // A cycle or an absurdly long chain counts as unbounded.
        qint64 length = Unbounded;
        if (chain < ChainLimit && !m_visiting.contains(name)) {
            m_visiting.insert(name);
            length = value->size();
            forEachReference(*value, [&](const QString& inner) {
                length = qMin(length + expandedLength(inner, chain + 1), Unbounded);
            });
            m_visiting.remove(name);
        }
        m_lengths.insert(name, length);
        return length;
    }

    const QString& m_text;
    QHash<QString, QString> m_values;
    QHash<QString, qint64> m_lengths;
    QSet<QString> m_visiting;
};

// The stream reader's first guess at the encoding, from the first four
// bytes: a byte-order mark, or the "<" of a UTF-32 or UTF-16 document that
// has none; otherwise UTF-8.
QTextCodec* sniffedCodec(const QByteArray& bytes)
{
    int mib = 106;
    if (bytes.size() >= 4) {
        const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
        if ((b[0] == 0 && b[1] == 0 && b[2] == 0xfe && b[3] == 0xff) ||
            (b[0] == 0xff && b[1] == 0xfe && b[2] == 0 && b[3] == 0))
            mib = 1017; // UTF-32 with a mark
        else if (b[0] == 0x3c && b[1] == 0 && b[2] == 0 && b[3] == 0)
            mib = 1019; // UTF-32LE
        else if (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0x3c)
            mib = 1018; // UTF-32BE
        else if ((b[0] == 0xfe && b[1] == 0xff) || (b[0] == 0xff && b[1] == 0xfe))
            mib = 1015; // UTF-16 with a mark
        else if (b[0] == 0x3c && b[1] == 0)
            mib = 1014; // UTF-16LE
        else if (b[0] == 0 && b[1] == 0x3c)
            mib = 1013; // UTF-16BE
    }
    return QTextCodec::codecForMib(mib);
}

// The decodings the stream reader may apply: its first guess, and the
// encoding the declaration names, which it may switch to. Counting under
// each keeps the count from falling short of what the parser expands.
QList<QTextCodec*> candidateCodecs(const QByteArray& bytes)
{
    QList<QTextCodec*> codecs{sniffedCodec(bytes)};
    QXmlStreamReader declaration(bytes.left(1024));
    if (declaration.readNext() == QXmlStreamReader::StartDocument && !declaration.documentEncoding().isEmpty()) {
        QTextCodec* declared = QTextCodec::codecForName(declaration.documentEncoding().toLatin1());
        if (declared && !codecs.contains(declared))
            codecs.append(declared);
    }
    return codecs;
}

// Empty when the references stay within the limit, else why the file is refused.
QString entityExpansionProblem(const QByteArray& bytes)
{
    for (QTextCodec* codec : candidateCodecs(bytes)) {
        if (!codec)
            return QStringLiteral("its entity references cannot be counted in the encoding it declares");
        if (EntityCount(codec->toUnicode(bytes)).added() > TemplateEntityExpansionLimit)
            return QStringLiteral("references to entities of its document type would add more than %1 characters")
                .arg(TemplateEntityExpansionLimit);
    }
    return QString();
}

// With a document type, attribute defaults can make every element carry
// more than the file holds; their total is bounded like entity expansion.
bool attributesWithinLimit(const QXmlStreamReader& reader, bool hasDocumentType, qint64 fileSize,
                           qint64* attributeText)
{
    if (!hasDocumentType)
        return true;
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        *attributeText += attribute.value().size();
    return *attributeText <= fileSize + TemplateEntityExpansionLimit;
}

// Reads a whole stream and tells whether it is a well-formed template within
// the bounds. The header goes to info; with a builder the feature tree is
// built as well, otherwise nothing below the root is interpreted.
class TemplateStream
{
public:
    TemplateStream(QIODevice& device, qint64 fileSize, PrologGuard* guard, TemplateInfo& info,
                   FeatureTreeBuilder* tree)
        : m_reader(&device), m_fileSize(fileSize), m_guard(guard), m_info(info), m_tree(tree)
    {
        m_reader.setNamespaceProcessing(false);
        m_open.reserve(16);
    }

    bool read()
    {
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (!startElement())
                    return false;
                break;
            case QXmlStreamReader::EndElement:
                endElement();
                break;
            case QXmlStreamReader::DTD:
                m_hasDocumentType = true;
                break;
            default:
                break;
            }
        }
        return !m_reader.hasError() || refuse(m_reader.errorString());
    }

    // Why read() failed, where the reader stood.
    const TemplateReadError& error() const { return m_error; }

private:
    bool refuse(const QString& reason)
    {
        m_error.reason = reason;
        m_error.line = m_reader.lineNumber();
        m_error.column = m_reader.columnNumber();
        return false;
    }

    bool startElement()
    {
        if (int(m_open.size()) + m_ignored >= TemplateDepthLimit)
            return refuse(QStringLiteral("elements nest deeper than %1 levels").arg(TemplateDepthLimit));
        if (!attributesWithinLimit(m_reader, m_hasDocumentType, m_fileSize, &m_attributeText))
            return refuse(QStringLiteral("attribute values its document type adds exceed the file's size by more "
                                         "than %1 characters")
                              .arg(TemplateEntityExpansionLimit));
        if (m_ignored > 0 || (!m_tree && !m_open.empty())) {
            ++m_ignored;
            return true;
        }
        const Node parent = m_open.empty() ? Node::Document : m_open.back();
        const Node node = childNode(parent, m_reader.qualifiedName());
        if (node == Node::Ignored) {
            m_ignored = 1;
            if (parent == Node::Document)
                return refuse(QStringLiteral("the root element is \"%1\", not \"template\"")
                                  .arg(m_reader.qualifiedName()));
            return true;
        }
        m_open.push_back(node);
        if (node == Node::Template) {
            if (m_guard)
                m_guard->release();
            m_info = headerOf(m_reader.attributes());
        } else if (node == Node::Feature) {
            m_tree->startFeature(m_reader.attributes());
        } else if (node == Node::Field) {
            m_tree->addField(m_reader.attributes());
        }
        return true;
    }

    void endElement()
    {
        if (m_ignored > 0) {
            --m_ignored;
            return;
        }
        if (m_open.back() == Node::Feature)
            m_tree->finishFeature();
        m_open.pop_back();
    }

    QXmlStreamReader m_reader;
    const qint64 m_fileSize;
    PrologGuard* const m_guard;
    TemplateInfo& m_info;
    FeatureTreeBuilder* const m_tree;
    std::vector<Node> m_open; // elements that count, from the root down
    int m_ignored = 0;        // depth inside an element that does not count
    bool m_hasDocumentType = false;
    qint64 m_attributeText = 0;
    TemplateReadError m_error;
};

// Runs read over the source behind a prolog guard and, when the guard
// stopped it only because the prolog declares entities, counts their
// expansion and runs read again unguarded. read(device, guard, error) starts
// from scratch each time. The source is read from its start; it is not
// reopened, so every pass sees the same bytes.
template <typename Read>
bool parseGuarded(QIODevice& source, Read read, TemplateReadError& error)
{
    PrologGuard guard(source);
    if (read(guard, &guard, error))
        return true;
    // Where the guard stopped the parser, the parser's complaint is only
    // about the bytes it was denied.
    if (!guard.tripped())
        return false;
    if (!source.seek(0)) {
        error = TemplateReadError{source.errorString(), 0, 0};
        return false;
    }
    const QString problem = entityExpansionProblem(source.readAll());
    if (!problem.isEmpty()) {
        error = TemplateReadError{problem, 0, 0};
        return false;
    }
    // The references are few enough: read again without the guard.
    if (!source.seek(0)) {
        error = TemplateReadError{source.errorString(), 0, 0};
        return false;
    }
    return read(source, nullptr, error);
}

bool parseTemplate(QIODevice& source, TemplateInfo& info, FeatureTreeBuilder* tree, TemplateReadError& error)
{
    const qint64 size = source.size();
    return parseGuarded(source, [&](QIODevice& device, PrologGuard* guard, TemplateReadError& problem) {
        info = TemplateInfo();
        if (tree)
            tree->clear();
        TemplateStream stream(device, size, guard, info, tree);
        if (stream.read())
            return true;
        problem = stream.error();
        return false;
    }, error);
}

// A whole document of any vocabulary read within the template reader's
// bounds, the visitor seeing every start element.
class BoundedStream
{
public:
    BoundedStream(QIODevice& device, qint64 fileSize, int depthLimit, PrologGuard* guard, const XmlElementVisitor& visit)
        : m_reader(&device), m_fileSize(fileSize), m_depthLimit(depthLimit), m_guard(guard), m_visit(visit)
    {
        m_reader.setNamespaceProcessing(false);
    }

    bool read(TemplateReadError& error)
    {
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::DTD)
                m_hasDocumentType = true;
            else if (token == QXmlStreamReader::EndElement)
                --m_depth;
            else if (token == QXmlStreamReader::StartElement && !startElement(error))
                return false;
        }
        if (!m_reader.hasError())
            return true;
        error = TemplateReadError{m_reader.errorString(), m_reader.lineNumber(), m_reader.columnNumber()};
        return false;
    }

private:
    bool startElement(TemplateReadError& error)
    {
        QString reason;
        if (m_depth >= m_depthLimit)
            reason = QStringLiteral("elements nest deeper than %1 levels").arg(m_depthLimit);
        else if (!attributesWithinLimit(m_reader, m_hasDocumentType, m_fileSize, &m_attributeText))
            reason = QStringLiteral("attribute values its document type adds exceed the file's size by more than "
                                    "%1 characters")
                         .arg(TemplateEntityExpansionLimit);
        if (!reason.isEmpty()) {
            error = TemplateReadError{reason, m_reader.lineNumber(), m_reader.columnNumber()};
            return false;
        }
        if (m_depth++ == 0 && m_guard)
            m_guard->release();
        if (m_visit)
            m_visit(m_reader, m_depth);
        return true;
    }

    QXmlStreamReader m_reader;
    const qint64 m_fileSize;
    const int m_depthLimit;
    PrologGuard* const m_guard;
    const XmlElementVisitor& m_visit;
    int m_depth = 0;
    bool m_hasDocumentType = false;
    qint64 m_attributeText = 0;
};

const QString NamelessTemplate = QStringLiteral("the \"template\" element has no name");

TemplateReadError namelessTemplate() { return TemplateReadError{NamelessTemplate, 0, 0, true}; }

// A file of the user's folders is read only when it is a regular file: a
// link to a named pipe would otherwise hold the host's start up for good.
bool openTemplate(QFile& file, const QString& path, TemplateReadError& error)
{
    const VTResult opened = openRegularFile(file, path);
    if (opened.done())
        return true;
    error = TemplateReadError{opened.reason, 0, 0};
    return false;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

// Characters XML 1.0 can carry. Anything else would give a file that no
// parser reads back, so such a text is not written at all.
bool isXmlText(const QString& text)
{
    const ushort* at = text.utf16();
    const ushort* const end = at + text.size();
    for (; at != end; ++at) {
        const ushort c = *at;
        if (c >= 0x20 && c < 0xd800)
            continue;
        if (c < 0x20) {
            if (c != 0x9 && c != 0xa && c != 0xd)
                return false;
        } else if (QChar::isHighSurrogate(c)) {
            if (at + 1 == end || !QChar::isLowSurrogate(at[1]))
                return false;
            ++at;
        } else if (QChar::isLowSurrogate(c) || c == 0xfffe || c == 0xffff) {
            return false;
        }
    }
    return true;
}

// Records in error which attribute could not be written; the first such
// attribute is the one named.
bool writeTextAttribute(QXmlStreamWriter& writer, const QString& name, const QString& value, QString* error)
{
    if (!isXmlText(value)) {
        if (error && error->isEmpty())
            *error = QStringLiteral("its \"%1\" holds a character XML 1.0 cannot carry").arg(name);
        return false;
    }
    writer.writeAttribute(name, value);
    return true;
}

VTResult writeFeatureElement(QStandardItem* item, QXmlStreamWriter& writer)
{
    const VTSymbolicFeature feature = featureOf(item);
    QString problem;
    writer.writeStartElement(QStringLiteral("feature"));
    bool ok = writeTextAttribute(writer, QStringLiteral("code"), feature.code, &problem)
        && writeTextAttribute(writer, QStringLiteral("name"), feature.name, &problem);
    writer.writeAttribute(QStringLiteral("type"), QString::number(feature.type));
    ok = ok && writeTextAttribute(writer, QStringLiteral("datasetName"), feature.datasetName, &problem)
        && writeTextAttribute(writer, QStringLiteral("renderField"), feature.renderField, &problem);
    writer.writeStartElement(QStringLiteral("fields"));
    for (const VTSymbolicField& field : feature.fields) {
        writer.writeEmptyElement(QStringLiteral("field"));
        ok = ok && writeTextAttribute(writer, QStringLiteral("fieldName"), field.fieldName, &problem)
            && writeTextAttribute(writer, QStringLiteral("fieldAliasName"), field.fieldAliasName, &problem)
            && writeTextAttribute(writer, QStringLiteral("value"), field.value, &problem);
        writer.writeAttribute(QStringLiteral("fieldType"), QString::number(field.fieldType));
    }
    writer.writeEndElement();
    if (!ok)
        return VTResult::refused(
            QStringLiteral("feature class \"%1\": %2").arg(featureItemText(feature.code, feature.name), problem));
    return VTResult();
}

// The header of a document already proven well-formed, from the start tag of
// its root alone.
TemplateInfo rootHeader(const QByteArray& head, TemplateReadError& error)
{
    QXmlStreamReader reader(head);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            if (childNode(Node::Document, reader.qualifiedName()) != Node::Template) {
                error = TemplateReadError{
                    QStringLiteral("the root element is \"%1\", not \"template\"").arg(reader.qualifiedName()),
                    reader.lineNumber(), reader.columnNumber()};
                return TemplateInfo();
            }
            return headerOf(reader.attributes());
        }
    }
    error = TemplateReadError{reader.errorString(), reader.lineNumber(), reader.columnNumber()};
    return TemplateInfo();
}

VTResult writeTemplateDocument(QIODevice& file, QStandardItemModel& model, const TemplateInfo& info)
{
    QString problem;
    QXmlStreamWriter writer(&file);
    writer.setCodec("UTF-8");
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("template"));
    const bool headerWritten = writeTextAttribute(writer, QStringLiteral("name"), info.name, &problem)
        && writeTextAttribute(writer, QStringLiteral("symbolDb"), info.symbolDb, &problem);
    VTResult result = headerWritten ? VTResult() : VTResult::refused(QStringLiteral("the template header: %1").arg(problem));
    for (int row = 0; result.done() && row < model.rowCount(); ++row) {
        if (QStandardItem* item = model.item(row))
            result = writeFeatureNode(item, writer);
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    if (result.done() && writer.hasError())
        return VTResult::refused(QStringLiteral("writing failed: %1").arg(file.errorString()));
    return result;
}

TemplateInfo headerOfBytes(const QByteArray& bytes, TemplateReadError& error);

TemplateInfo readHeader(const QString& path, TemplateReadError& error)
{
    // The bytes are read rather than mapped: another program truncating the
    // file during the scan must not bring the host down.
    QFile file;
    if (!openTemplate(file, path, error))
        return TemplateInfo();
    return headerOfBytes(file.readAll(), error);
}

// The folder scan runs at start-up over every template, so a document of the
// plain form the writer produces is proven well-formed by one quick pass over
// its bytes and only its root's start tag is parsed; any other document goes
// through the full parser.
TemplateInfo headerOfBytes(const QByteArray& bytes, TemplateReadError& error)
{
    qint64 rootTagEnd = 0;
    if (provesPlainXml(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), TemplateDepthLimit,
                       &rootTagEnd))
        return rootHeader(bytes.left(int(rootTagEnd)), error);
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        error = TemplateReadError{buffer.errorString(), 0, 0};
        return TemplateInfo();
    }
    TemplateInfo info;
    return parseTemplate(buffer, info, nullptr, error) ? info : TemplateInfo();
}

} // namespace

QString TemplateReadError::toString() const
{
    if (line <= 0)
        return reason;
    return QStringLiteral("%1 (line %2, column %3)").arg(reason).arg(line).arg(column);
}

QString TemplateReadError::toUserText() const
{
    if (line <= 0)
        return reason;
    return QCoreApplication::translate("TemplateReadError", "%1 (line %2, column %3)")
        .arg(reason)
        .arg(line)
        .arg(column);
}

TemplateInfo readTemplateInfo(const QString& path)
{
    return readTemplateHeader(path, nullptr);
}

TemplateInfo readTemplateHeader(const QString& path, TemplateReadError* error)
{
    TemplateReadError problem;
    const TemplateInfo info = readHeader(path, problem);
    if (info.name.isEmpty() && error)
        *error = problem.reason.isEmpty() ? namelessTemplate() : problem;
    return info;
}

namespace {

// Reads the template that open() opens into the model; open fills the
// problem when it opens nothing.
template <typename Open>
TemplateInfo readTemplateInto(QStandardItemModel* model, bool checkable, const QMap<int, QIcon>& icons,
                              TemplateReadError* error, Open open)
{
    TemplateReadError problem;
    TemplateInfo info;
    if (!model) {
        problem.reason = QStringLiteral("there is no tree to read it into");
    } else {
        FeatureTreeBuilder tree(checkable, icons);
        QIODevice* source = open(problem);
        if (!source || !parseTemplate(*source, info, &tree, problem)) {
            info = TemplateInfo();
        } else {
            model->removeRows(0, model->rowCount());
            // One row at a time: Qt 5's appendRows hands the model to the
            // top-level items only, so nested items would have no model and
            // no valid index.
            for (QStandardItem* row : tree.takeRows())
                model->appendRow(row);
        }
    }
    if (info.name.isEmpty() && error)
        *error = problem.reason.isEmpty() ? namelessTemplate() : problem;
    return info;
}

} // namespace

TemplateInfo readTemplateFile(QStandardItemModel* model, const QString& path, bool checkable,
                              const QMap<int, QIcon>& icons, TemplateReadError* error)
{
    QFile file;
    return readTemplateInto(model, checkable, icons, error, [&](TemplateReadError& problem) -> QIODevice* {
        return openTemplate(file, path, problem) ? &file : nullptr;
    });
}

TemplateInfo readTemplateData(QStandardItemModel* model, const QByteArray& bytes, bool checkable,
                              const QMap<int, QIcon>& icons, TemplateReadError* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return readTemplateInto(model, checkable, icons, error, [&](TemplateReadError& problem) -> QIODevice* {
        if (buffer.open(QIODevice::ReadOnly))
            return &buffer;
        problem = TemplateReadError{buffer.errorString(), 0, 0};
        return nullptr;
    });
}

TemplateInfo readTemplateHeaderData(const QByteArray& bytes, TemplateReadError* error)
{
    TemplateReadError problem;
    const TemplateInfo info = headerOfBytes(bytes, problem);
    if (info.name.isEmpty() && error)
        *error = problem.reason.isEmpty() ? namelessTemplate() : problem;
    return info;
}

VTResult writeTemplateData(QStandardItemModel* model, const TemplateInfo& info, QByteArray* bytes)
{
    QBuffer buffer;
    if (!model || !buffer.open(QIODevice::WriteOnly))
        return VTResult::refused(QStringLiteral("there is no tree to write"));
    const VTResult written = writeTemplateDocument(buffer, *model, info);
    if (written.done() && bytes)
        *bytes = buffer.data();
    return written;
}

VTResult writeFeatureNode(QStandardItem* item, QXmlStreamWriter& writer)
{
    // Depth of the "field" elements of a feature, counting "template" as 1.
    constexpr int FieldDepthBelowFeature = 2;
    struct Step
    {
        QStandardItem* item;
        int nextRow;
    };
    std::vector<Step> path;
    path.push_back({item, 0});
    const VTResult first = writeFeatureElement(item, writer);
    if (!first.done())
        return first;
    while (!path.empty()) {
        Step& step = path.back();
        if (step.nextRow >= step.item->rowCount()) {
            writer.writeEndElement();
            path.pop_back();
            continue;
        }
        QStandardItem* child = step.item->child(step.nextRow++);
        if (!child)
            continue;
        if (1 + int(path.size()) + 1 + FieldDepthBelowFeature > TemplateDepthLimit)
            return VTResult::refused(
                QStringLiteral("the feature tree nests deeper than a file of at most %1 levels can hold")
                    .arg(TemplateDepthLimit));
        path.push_back({child, 0});
        const VTResult written = writeFeatureElement(child, writer);
        if (!written.done())
            return written;
    }
    return VTResult();
}

VTResult writeTemplateFile(QStandardItemModel* model, const TemplateInfo& info, const QString& path)
{
    if (!model)
        return VTResult::refused(QStringLiteral("there is no tree to write"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return VTResult::refused(QStringLiteral("cannot be opened for writing: %1").arg(file.errorString()));
    const VTResult written = writeTemplateDocument(file, *model, info);
    if (!written.done()) {
        file.cancelWriting();
        return written;
    }
    if (!file.commit())
        return VTResult::refused(QStringLiteral("the new content could not replace the old: %1").arg(file.errorString()));
    return VTResult();
}

bool checkBoundedXml(const QByteArray& bytes, int depthLimit, TemplateReadError* error, const XmlElementVisitor& visit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    TemplateReadError problem;
    bool ok = buffer.open(QIODevice::ReadOnly);
    if (!ok) {
        problem = TemplateReadError{buffer.errorString(), 0, 0};
    } else {
        ok = parseGuarded(buffer, [&](QIODevice& device, PrologGuard* guard, TemplateReadError& failure) {
            return BoundedStream(device, bytes.size(), depthLimit, guard, visit).read(failure);
        }, problem);
    }
    if (!ok && error)
        *error = problem;
    return ok;
}
