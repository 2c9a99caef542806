#include "VTTemplateXml.h"

#include "VTSymbolicFeature.h"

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
            item->setUserTristate(true);
        setFeatureOf(item, open.feature);
        if (m_open.empty())
            m_rows.push_back(std::move(open.item));
        else
            m_open.back().item->appendRow(open.item.release());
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
// 200-million-character value in one step. So the references are counted in
// the text that follows the document type, and the file is refused before the
// parser gets to expand them.
class EntityExpansion
{
public:
    explicit EntityExpansion(const QXmlStreamEntityDeclarations& declarations)
    {
        for (const QXmlStreamEntityDeclaration& declaration : declarations) {
            if (declaration.systemId().isEmpty() && declaration.publicId().isEmpty())
                m_values.insert(declaration.name().toString(), declaration.value().toString());
        }
    }

    bool isEmpty() const { return m_values.isEmpty(); }

    // Characters that the references in text would add, saturating just above the limit.
    qint64 addedBy(const QString& text, int from)
    {
        qint64 total = 0;
        forEachReference(text, from, [&](const QString& name) {
            total = qMin(total + expandedLength(name, 0), TemplateEntityExpansionLimit + 1);
        });
        return total;
    }

private:
    static constexpr int ChainLimit = 64;

    template <typename Visit>
    static void forEachReference(const QString& text, int from, Visit visit)
    {
        const int size = text.size();
        for (int at = text.indexOf(QLatin1Char('&'), from); at >= 0 && at < size;
             at = text.indexOf(QLatin1Char('&'), at + 1)) {
            const int end = text.indexOf(QLatin1Char(';'), at + 1);
            if (end < 0)
                return;
            visit(text.mid(at + 1, end - at - 1));
        }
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
        qint64 length = TemplateEntityExpansionLimit + 1;
        if (chain < ChainLimit && !m_visiting.contains(name)) {
            m_visiting.insert(name);
            length = value->size();
            forEachReference(*value, 0, [&](const QString& inner) {
                length = qMin(length + expandedLength(inner, chain + 1), TemplateEntityExpansionLimit + 1);
            });
            m_visiting.remove(name);
        }
        m_lengths.insert(name, length);
        return length;
    }

    QHash<QString, QString> m_values;
    QHash<QString, qint64> m_lengths;
    QSet<QString> m_visiting;
};

// The document decoded the way the stream reader decodes it: by byte-order
// mark, else by the declared encoding, else as UTF-8.
QString decodedDocument(const QString& path, const QString& declaredEncoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, nullptr);
    if (!codec && !declaredEncoding.isEmpty())
        codec = QTextCodec::codecForName(declaredEncoding.toLatin1());
    if (!codec)
        codec = QTextCodec::codecForMib(106);
    return codec->toUnicode(bytes);
}

bool entityExpansionWithinLimit(const QXmlStreamReader& reader, const QString& path)
{
    EntityExpansion expansion(reader.entityDeclarations());
    if (expansion.isEmpty())
        return true;
    const QString text = decodedDocument(path, reader.documentEncoding().toString());
    return expansion.addedBy(text, int(qBound<qint64>(0, reader.characterOffset(), text.size())))
        <= TemplateEntityExpansionLimit;
}

// Reads the whole file and tells whether it is a well-formed template within
// the bounds. The header goes to info; with a builder the feature tree is
// built as well, otherwise nothing below the root is interpreted.
bool parseTemplate(const QString& path, TemplateInfo& info, FeatureTreeBuilder* tree)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);

    std::vector<Node> open; // elements that count, from the root down
    open.reserve(16);
    int ignored = 0; // depth inside an element that does not count
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (int(open.size()) + ignored >= TemplateDepthLimit)
                return false;
            if (ignored > 0 || (!tree && !open.empty())) {
                ++ignored;
                break;
            }
            const Node parent = open.empty() ? Node::Document : open.back();
            const Node node = childNode(parent, reader.qualifiedName());
            if (node == Node::Ignored) {
                if (parent == Node::Document)
                    return false;
                ignored = 1;
                break;
            }
            open.push_back(node);
            if (node == Node::Template)
                info = headerOf(reader.attributes());
            else if (node == Node::Feature)
                tree->startFeature(reader.attributes());
            else if (node == Node::Field)
                tree->addField(reader.attributes());
            break;
        }
        case QXmlStreamReader::EndElement:
            if (ignored > 0) {
                --ignored;
                break;
            }
            if (open.back() == Node::Feature)
                tree->finishFeature();
            open.pop_back();
            break;
        case QXmlStreamReader::DTD:
            if (!entityExpansionWithinLimit(reader, path))
                return false;
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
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

bool writeTextAttribute(QXmlStreamWriter& writer, const QString& name, const QString& value)
{
    if (!isXmlText(value))
        return false;
    writer.writeAttribute(name, value);
    return true;
}

bool writeFeatureElement(QStandardItem* item, QXmlStreamWriter& writer)
{
    const VTSymbolicFeature feature = featureOf(item);
    writer.writeStartElement(QStringLiteral("feature"));
    bool ok = writeTextAttribute(writer, QStringLiteral("code"), feature.code)
        && writeTextAttribute(writer, QStringLiteral("name"), feature.name);
    writer.writeAttribute(QStringLiteral("type"), QString::number(feature.type));
    ok = ok && writeTextAttribute(writer, QStringLiteral("datasetName"), feature.datasetName)
        && writeTextAttribute(writer, QStringLiteral("renderField"), feature.renderField);
    writer.writeStartElement(QStringLiteral("fields"));
    for (const VTSymbolicField& field : feature.fields) {
        writer.writeEmptyElement(QStringLiteral("field"));
        ok = ok && writeTextAttribute(writer, QStringLiteral("fieldName"), field.fieldName)
            && writeTextAttribute(writer, QStringLiteral("fieldAliasName"), field.fieldAliasName)
            && writeTextAttribute(writer, QStringLiteral("value"), field.value);
        writer.writeAttribute(QStringLiteral("fieldType"), QString::number(field.fieldType));
    }
    writer.writeEndElement();
    return ok;
}

} // namespace

TemplateInfo readTemplateInfo(const QString& path)
{
    TemplateInfo info;
    return parseTemplate(path, info, nullptr) ? info : TemplateInfo();
}

TemplateInfo readTemplateFile(QStandardItemModel* model, const QString& path, bool checkable,
                              const QMap<int, QIcon>& icons)
{
    if (!model)
        return TemplateInfo();
    TemplateInfo info;
    FeatureTreeBuilder tree(checkable, icons);
    if (!parseTemplate(path, info, &tree))
        return TemplateInfo();
    model->removeRows(0, model->rowCount());
    // One row at a time: Qt 5's appendRows hands the model to the top-level
    // items only, so nested items would have no model and no valid index.
    for (QStandardItem* row : tree.takeRows())
        model->appendRow(row);
    return info;
}

bool writeFeatureNode(QStandardItem* item, QXmlStreamWriter& writer)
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
    if (!writeFeatureElement(item, writer))
        return false;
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
            return false;
        path.push_back({child, 0});
        if (!writeFeatureElement(child, writer))
            return false;
    }
    return true;
}

bool writeTemplateFile(QStandardItemModel* model, const TemplateInfo& info, const QString& path)
{
    if (!model)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter writer(&file);
    writer.setCodec("UTF-8");
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("template"));
    bool ok = writeTextAttribute(writer, QStringLiteral("name"), info.name)
        && writeTextAttribute(writer, QStringLiteral("symbolDb"), info.symbolDb);
    for (int row = 0; ok && row < model->rowCount(); ++row) {
        if (QStandardItem* item = model->item(row))
            ok = writeFeatureNode(item, writer);
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    if (!ok || writer.hasError()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
