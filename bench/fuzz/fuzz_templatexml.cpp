// libFuzzer target for the two template readers. Beyond "no crash, no leak,
// no hang", every tree the reader accepts must survive a write and a second
// read unchanged, and the header scan must accept exactly what the full
// reader accepts.
#include "VTSymbolicFeature.h"
#include "VTTemplateXml.h"
#include "VTXmlQuickCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardItemModel>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Flattens an item and its subtree, depth first, into one line per item: its depth, its text, its
// feature's values and each field's values, joined by '|'. maxDepth keeps the deepest level met.
// Two models with equal line lists agree on every dumped value and on nesting.
void dumpItem(const QStandardItem* item, int depth, QStringList& lines, int& maxDepth)
{
    maxDepth = qMax(maxDepth, depth);
    const VTSymbolicFeature f = featureOf(item);
    QStringList parts{item->text(), f.code, f.name, QString::number(f.type), f.datasetName, f.renderField};
    for (const VTSymbolicField& field : f.fields)
        parts << field.fieldName << field.fieldAliasName << field.value << QString::number(field.fieldType);
    lines << QString::number(depth) + QLatin1Char('|') + parts.join(QLatin1Char('|'));
    for (int row = 0; row < item->rowCount(); ++row)
        dumpItem(item->child(row), depth + 1, lines, maxDepth);
}

// Top-level rows start at depth 1; maxDepth is reset, so it reports this model alone.
QStringList dump(const QStandardItemModel& model, int& maxDepth)
{
    QStringList lines;
    maxDepth = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        dumpItem(model.item(row), 1, lines, maxDepth);
    return lines;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "template fuzz property broken: %s\n", what);
    std::abort();
}

const QString& scratch(const char* suffix)
{
    static QString paths[2];
    // Any suffix starting with 'i' shares the input slot and anything else the output slot. Each
    // path is built once and carries the process id.
    const int which = suffix[0] == 'i' ? 0 : 1;
    if (paths[which].isEmpty())
        paths[which] = QStringLiteral("/tmp/vt_fuzz_%1_%2.xml").arg(getpid()).arg(QLatin1String(suffix));
    return paths[which];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString& input = scratch("in");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("scratch file");
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // The last byte's low bit sets the checkable flag, so the input itself chooses the reader
    // mode; an empty input is never checkable.
    const bool checkable = size > 0 && (data[size - 1] & 1);
    const QMap<int, QIcon> icons;

    // The quick check may only prove what the parser accepts.
    qint64 rootTagEnd = 0;
    // If the quick check passes, Qt's stream reader must read to the end without error, and the
    // byte just before rootTagEnd must be a '>' inside the data.
    if (provesPlainXml(data, qint64(size), TemplateDepthLimit, &rootTagEnd)) {
        QXmlStreamReader reader(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
        while (!reader.atEnd())
            reader.readNext();
        if (reader.hasError() || rootTagEnd <= 0 || rootTagEnd > qint64(size) || data[rootTagEnd - 1] != '>')
            fail("quick check proved a document the parser refuses");
    }

    // The header scan reads the same file on its own; its name and symbolDb must equal the full
    // read's.
    const TemplateInfo header = readTemplateInfo(input);

    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("sentinel")));
    TemplateInfo info;
    const bool accepted = [&] {
        // A refused file leaves the sentinel; an accepted one replaces it.
        info = readTemplateFile(&model, input, checkable, icons);
        return !(model.rowCount() == 1 && model.item(0)->text() == QLatin1String("sentinel") &&
                 !model.item(0)->data(FeatureRole).isValid());
    }();
    if (header.name != info.name || header.symbolDb != info.symbolDb)
        fail("header scan and full read disagree");
    // Together with the check above, this means the header scan of a refused file is empty too.
    if (!accepted && !(info.name.isEmpty() && info.symbolDb.isEmpty()))
        fail("refused file gave a header");
    if (!accepted)
        return 0;

    int depth = 0;
    const QStringList before = dump(model, depth);
    const QString& output = scratch("out");
    if (!writeTemplateFile(&model, info, output).done()) {
        // A failed write is allowed only when 1 + depth + 2 exceeds TemplateDepthLimit; if the
        // limit were 10, a tree of depth 7 must be written, while one of depth 8 may fail.
        if (1 + depth + 2 <= TemplateDepthLimit)
            fail("accepted tree could not be written");
        return 0;
    }
    QStandardItemModel again;
    // The same checkable flag and icons are used, so any difference in the dump comes from the
    // write and the second read.
    const TemplateInfo back = readTemplateFile(&again, output, checkable, icons);
    int depthAgain = 0;
    if (back.name != info.name || back.symbolDb != info.symbolDb || dump(again, depthAgain) != before)
        fail("written tree reads back differently");
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Created once before the first input; being static, it lasts for the whole run.
    static QCoreApplication app(*argc, *argv);
    return 0;
}
