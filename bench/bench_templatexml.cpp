// Speed and memory of the template reader, writer and header scan, measured
// against bare passes of Qt's stream classes over the same bytes and against
// the DOM route (QDomDocument) the stream classes replace. Prints medians in
// milliseconds and the ratios the goals are stated in.
//
//   bench_templatexml            all sizes (1,000, 10,000 and 100,000 classes)
//   bench_templatexml --quick    1,000 and 10,000 classes, a smaller folder
#include "BenchSupport.h"
#include "VTSymbolicFeature.h"
#include "VTTemplateXml.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ctime>
#include <malloc.h>
#include <vector>

namespace {

// --- synthetic templates ------------------------------------------------------

// Three levels: 10 groups of 10 subgroups, the remaining classes spread over
// the subgroups; five fields a class.
void buildTemplate(QStandardItemModel& model, int classes)
{
    // Counts every class made and numbers its name, type and dataset; the leaf loop below also
    // stops on it.
    int made = 0;
    // Builds one class with five fields whose types alternate, odd k giving 4 and even k giving 6.
    // It puts the class in a new item whose text comes from code and name, then advances the
    // count.
    auto make = [&made](const QString& code) {
        VTSymbolicFeature f;
        f.code = code;
        f.name = QStringLiteral("Feature class %1").arg(made);
        // Types cycle through 1 to 4, the icon keys above 0 in iconTable.
        f.type = 1 + made % 4;
        // Dataset names cycle through 37 values.
        f.datasetName = QStringLiteral("dataset_%1").arg(made % 37);
        f.renderField = QStringLiteral("CODE");
        for (int k = 1; k <= 5; ++k)
            f.fields.append({QStringLiteral("FIELD_%1").arg(k), QStringLiteral("Field %1 alias").arg(k),
                             QStringLiteral("value_%1_%2").arg(made).arg(k), k % 2 ? 4 : 6});
        ++made;
        auto* item = new QStandardItem(featureItemText(f.code, f.name));
        setFeatureOf(item, f);
        return item;
    };
    std::vector<QStandardItem*> subgroups;
    // Groups come first: 10 groups coded 01 to 10 and 100 subgroups coded g_s. That is 110 classes
    // before any leaf, so a smaller count still makes all 110.
    for (int g = 0; g < 10; ++g) {
        QStandardItem* group = make(QStringLiteral("%1").arg(g + 1, 2, 10, QLatin1Char('0')));
        model.appendRow(group);
        for (int s = 0; s < 10; ++s) {
            QStandardItem* sub = make(QStringLiteral("%1_%2").arg(g + 1).arg(s + 1));
            group->appendRow(sub);
            subgroups.push_back(sub);
        }
    }
    // Leaves go round-robin over the 100 subgroups, each leaf code extending its subgroup's code
    // by the next row number: the first leaf under 1_1 is 1_1_1. 1,000 classes give 890 leaves, 9
    // under each of the first 90 subgroups and 8 under the rest.
    for (int leaf = 0; made < classes; ++leaf) {
        QStandardItem* sub = subgroups[size_t(leaf) % subgroups.size()];
        sub->appendRow(make(QStringLiteral("%1_%2").arg(featureOf(sub).code).arg(sub->rowCount() + 1)));
    }
}

// Five 16-pixel squares, keyed 0 to 4, with hues 0, 60, 120, 180 and 240, so each key draws a
// different colour without icon files.
QMap<int, QIcon> iconTable()
{
    QMap<int, QIcon> icons;
    for (int key = 0; key <= 4; ++key) {
        QPixmap pixmap(16, 16);
        pixmap.fill(QColor::fromHsv(key * 60, 255, 255));
        icons.insert(key, QIcon(pixmap));
    }
    return icons;
}

// --- the bare passes ---------------------------------------------------------

void bareRead(const QString& path)
{
    // Reads every token of the file and builds nothing: the least any stream reader of the same
    // bytes must spend.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&file);
    while (!reader.atEnd())
        reader.readNext();
}

// Writes one feature element with its five attributes, then a fields element with one empty field
// element per field, then the item's children recursively inside the feature.
void bareWriteItem(QStandardItem* item, QXmlStreamWriter& writer)
{
    const VTSymbolicFeature f = featureOf(item);
    writer.writeStartElement(QStringLiteral("feature"));
    writer.writeAttribute(QStringLiteral("code"), f.code);
    writer.writeAttribute(QStringLiteral("name"), f.name);
    writer.writeAttribute(QStringLiteral("type"), QString::number(f.type));
    writer.writeAttribute(QStringLiteral("datasetName"), f.datasetName);
    writer.writeAttribute(QStringLiteral("renderField"), f.renderField);
    writer.writeStartElement(QStringLiteral("fields"));
    for (const VTSymbolicField& field : f.fields) {
        writer.writeEmptyElement(QStringLiteral("field"));
        writer.writeAttribute(QStringLiteral("fieldName"), field.fieldName);
        writer.writeAttribute(QStringLiteral("fieldAliasName"), field.fieldAliasName);
        writer.writeAttribute(QStringLiteral("value"), field.value);
        writer.writeAttribute(QStringLiteral("fieldType"), QString::number(field.fieldType));
    }
    // Closes fields before the children are written, so child features follow the fields inside
    // their parent feature.
    writer.writeEndElement();
    for (int row = 0; row < item->rowCount(); ++row)
        bareWriteItem(item->child(row), writer);
    writer.writeEndElement();
}

void bareWrite(QStandardItemModel& model, const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QXmlStreamWriter writer(&file);
    // Sets UTF-8 on the writer through its Qt 5 codec call; the start document then declares that
    // encoding.
    writer.setCodec("UTF-8");
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    // Auto-formatting with a four-space indent lays the output out in indented lines.
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("template"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("Bench"));
    writer.writeAttribute(QStringLiteral("symbolDb"), QStringLiteral("Lib"));
    for (int row = 0; row < model.rowCount(); ++row)
        bareWriteItem(model.item(row), writer);
    writer.writeEndDocument();
}

// --- the DOM route, as the stream classes replaced it ------------------------

void domBuildFeatureNode(const QDomElement& element, QStandardItem* item, VTSymbolicFeature& feature,
                         const QMap<int, QIcon>& icons);

// Reads the attributes into a record and makes the item with its type's icon; value gives an empty
// icon for a type not in the table. It then collects fields and children. An item that got
// children is switched to icon 0, and the record is attached only after its fields are complete.
QStandardItem* domFeatureItem(const QDomElement& element, const QMap<int, QIcon>& icons)
{
    VTSymbolicFeature f;
    f.code = element.attribute(QStringLiteral("code"));
    f.name = element.attribute(QStringLiteral("name"));
    // toInt gives 0 for a missing or non-numeric type.
    f.type = element.attribute(QStringLiteral("type")).toInt(nullptr, 10);
    f.datasetName = element.attribute(QStringLiteral("datasetName"));
    f.renderField = element.attribute(QStringLiteral("renderField"));
    auto* item = new QStandardItem(icons.value(f.type), featureItemText(f.code, f.name));
    domBuildFeatureNode(element, item, f, icons);
    if (item->hasChildren())
        item->setIcon(icons.value(0));
    setFeatureOf(item, f);
    return item;
}

// Comments and text nodes turn into null elements and are skipped. Tag names compare regardless of
// case, so "fields" and "Fields" both match. Each child feature recurses through domFeatureItem.
void domBuildFeatureNode(const QDomElement& element, QStandardItem* item, VTSymbolicFeature& feature,
                         const QMap<int, QIcon>& icons)
{
    const QDomNodeList children = element.childNodes();
    for (int i = 0; i < children.count(); ++i) {
        const QDomElement child = children.at(i).toElement();
        if (child.isNull())
            continue;
        if (child.tagName().compare(QLatin1String("Fields"), Qt::CaseInsensitive) == 0) {
            const QDomNodeList fields = child.childNodes();
            for (int j = 0; j < fields.count(); ++j) {
                const QDomElement e = fields.at(j).toElement();
                if (e.isNull() || e.tagName().compare(QLatin1String("Field"), Qt::CaseInsensitive) != 0)
                    continue;
                VTSymbolicField field;
                field.fieldName = e.attribute(QStringLiteral("fieldName"));
                field.fieldAliasName = e.attribute(QStringLiteral("fieldAliasName"));
                field.fieldType = e.attribute(QStringLiteral("fieldType")).toInt(nullptr, 10);
                field.value = e.attribute(QStringLiteral("value"));
                feature.fields.append(field);
            }
        } else if (child.tagName().compare(QLatin1String("Feature"), Qt::CaseInsensitive) == 0) {
            item->appendRow(domFeatureItem(child, icons));
        }
    }
}

// The whole file is parsed into a document before the model is touched. An unreadable file, a
// parse error or another root leaves the model as it was and returns an empty info.
TemplateInfo domRead(QStandardItemModel& model, const QString& path, const QMap<int, QIcon>& icons)
{
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file, false))
        return TemplateInfo();
    const QDomElement root = document.documentElement();
    if (root.tagName().compare(QLatin1String("template"), Qt::CaseInsensitive) != 0)
        return TemplateInfo();
    // Old rows go only after the new document has parsed and proved to be a template.
    model.removeRows(0, model.rowCount());
    TemplateInfo info{root.attribute(QStringLiteral("name")), root.attribute(QStringLiteral("symbolDb"))};
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName().compare(QLatin1String("Feature"), Qt::CaseInsensitive) == 0)
            model.appendRow(domFeatureItem(e, icons));
    }
    return info;
}

// Parses the whole document only to read two root attributes, so its cost grows with the file. A
// broken file gives an empty name and is not listed.
TemplateInfo domHeader(const QString& path)
{
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file, false))
        return TemplateInfo();
    const QDomElement root = document.documentElement();
    if (root.tagName().compare(QLatin1String("template"), Qt::CaseInsensitive) != 0)
        return TemplateInfo();
    return {root.attribute(QStringLiteral("name")), root.attribute(QStringLiteral("symbolDb"))};
}

// The element joins its parent before fields and children are added; DOM nodes are shared handles,
// so later additions still land in the tree.
void domWriteItem(QStandardItem* item, QDomDocument& document, QDomElement& parent)
{
    const VTSymbolicFeature f = featureOf(item);
    QDomElement element = document.createElement(QStringLiteral("feature"));
    element.setAttribute(QStringLiteral("code"), f.code);
    element.setAttribute(QStringLiteral("name"), f.name);
    // The integer overload of setAttribute writes the number as text.
    element.setAttribute(QStringLiteral("type"), f.type);
    element.setAttribute(QStringLiteral("datasetName"), f.datasetName);
    element.setAttribute(QStringLiteral("renderField"), f.renderField);
    parent.appendChild(element);
    QDomElement fields = document.createElement(QStringLiteral("fields"));
    element.appendChild(fields);
    for (const VTSymbolicField& field : f.fields) {
        QDomElement e = document.createElement(QStringLiteral("field"));
        e.setAttribute(QStringLiteral("fieldName"), field.fieldName);
        e.setAttribute(QStringLiteral("fieldAliasName"), field.fieldAliasName);
        e.setAttribute(QStringLiteral("value"), field.value);
        e.setAttribute(QStringLiteral("fieldType"), field.fieldType);
        fields.appendChild(e);
    }
    for (int row = 0; row < item->rowCount(); ++row)
        domWriteItem(item->child(row), document, element);
}

void domWrite(QStandardItemModel& model, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QDomDocument document;
    // The declaration goes in as a processing instruction named xml, ahead of the root.
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = document.createElement(QStringLiteral("template"));
    root.setAttribute(QStringLiteral("name"), QStringLiteral("Bench"));
    root.setAttribute(QStringLiteral("symbolDb"), QStringLiteral("Lib"));
    document.appendChild(root);
    for (int row = 0; row < model.rowCount(); ++row)
        domWriteItem(model.item(row), document, root);
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    // A four-space indent. EncodingFromTextStream takes the declared encoding from the stream's
    // codec, which is UTF-8 above.
    document.save(stream, 4, QDomNode::EncodingFromTextStream);
}

// The header alone, stopping at the root element: fast, but blind to
// anything wrong further down the file.
TemplateInfo rootOnlyHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TemplateInfo();
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        // Returns at the first start element: a wrong root gives an empty info, and the right one
        // gives its name and symbolDb. Nothing past it is read, so a file cut short after its root
        // is still listed.
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            if (reader.name().compare(QLatin1String("template"), Qt::CaseInsensitive) != 0)
                return TemplateInfo();
            return {reader.attributes().value(QLatin1String("name")).toString(),
                    reader.attributes().value(QLatin1String("symbolDb")).toString()};
        }
    }
    // Reached only when the file holds no start element at all.
    return TemplateInfo();
}

// --- measuring ---------------------------------------------------------------

struct Task
{
    // Runs before each timed work call, outside its time; it may be empty.
    std::function<void()> prepare;
    std::function<void()> work;
};

// CPU time of the whole process, all threads included, in milliseconds.
double cpuMs()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Median CPU time of each task. The tasks take turns, run after run, so that
// a busy machine slows them alike; CPU time rather than wall time keeps other
// processes on the same cores out of the figures.
std::vector<double> medianMs(int runs, const std::vector<Task>& tasks)
{
    std::vector<std::vector<double>> times(tasks.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t t = 0; t < tasks.size(); ++t) {
            // An empty prepare is skipped; the clock starts only after it has run.
            if (tasks[t].prepare)
                tasks[t].prepare();
            const double start = cpuMs();
            tasks[t].work();
            times[t].push_back(cpuMs() - start);
        }
    }
    std::vector<double> medians;
    for (std::vector<double>& series : times) {
        std::sort(series.begin(), series.end());
        // The upper median: the second of three sorted times, the fourth of seven, the eighth of
        // fifteen.
        medians.push_back(series[series.size() / 2]);
    }
    return medians;
}

// Bytes malloc has handed out, in KiB: in-use ordinary blocks plus mmapped blocks, from glibc's
// mallinfo2.
qint64 heapInUseKb()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64((info.uordblks + info.hblkhd) / 1024);
}

// Runs in a process of its own, so that the peak belongs to one read only.
int memoryProbe(const QString& route, const QString& path)
{
    const QMap<int, QIcon> icons = iconTable();
    const qint64 heapBefore = heapInUseKb();
    const qint64 rssBefore = procStatusKb("VmRSS:");
    // Writing 5 to clear_refs resets the peak resident size (VmHWM) to the current size, so the
    // peak read later belongs to this read.
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    reset.close();
    QStandardItemModel model;
    if (route == QLatin1String("dom"))
        domRead(model, path, icons);
    else
        readTemplateFile(&model, path, false, icons);
    // Both the peak and the final resident figure are taken relative to the resident size before
    // the read.
    const qint64 peak = procStatusKb("VmHWM:") - rssBefore;
    const qint64 holds = heapInUseKb() - heapBefore;
    // Three numbers in KiB on one line, space-separated, as probeMemory splits them.
    std::printf("%lld %lld %lld\n", peak, holds, procStatusKb("VmRSS:") - rssBefore);
    return 0;
}

struct Memory
{
    // All three figures are in MiB.
    double peakMb = 0, holdsMb = 0, rssMb = 0;
};

Memory probeMemory(const QString& route, const QString& path)
{
    QProcess probe;
    // Reruns this executable in --memory-probe mode and waits with no time limit.
    probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-probe"), route, path});
    probe.waitForFinished(-1);
    const QList<QByteArray> numbers = probe.readAllStandardOutput().trimmed().split(' ');
    // Output that is not three numbers, an empty one included, gives all zeros.
    if (numbers.size() != 3)
        return Memory();
    // KiB to MiB: 204800 gives 200.
    return {numbers[0].toDouble() / 1024, numbers[1].toDouble() / 1024, numbers[2].toDouble() / 1024};
}

void benchSize(int classes, const QString& dir, const QMap<int, QIcon>& icons, QTreeView& view)
{
    QStandardItemModel source;
    buildTemplate(source, classes);
    const QString path = dir + QStringLiteral("/bench_%1.xml").arg(classes);
    writeTemplateFile(&source, {QStringLiteral("Bench"), QStringLiteral("Lib")}, path);
    const double mb = QFileInfo(path).size() / 1e6;
    // 100,000 classes get 3 runs, 10,000 get 7, and smaller templates 15; at 100,000 the DOM route
    // runs only once.
    const int runs = classes >= 100000 ? 3 : classes >= 10000 ? 7 : 15;
    const int domRuns = classes >= 100000 ? 1 : runs;

    QStandardItemModel model;
    // Reads go into a model attached to a shown view, so they pay for the view's updates as well.
    view.setModel(&model);
    auto clear = [&model] { model.removeRows(0, model.rowCount()); };
    // The three tasks take turns within each run. The second reads into a model emptied by its
    // prepare. The third has no prepare, so it reads over the full tree the second left behind.
    const std::vector<double> reads = medianMs(runs, {{nullptr, [&] { bareRead(path); }},
                                                      {clear, [&] { readTemplateFile(&model, path, false, icons); }},
                                                      {nullptr, [&] { readTemplateFile(&model, path, false, icons); }}});
    const double bare = reads[0], stream = reads[1], replace = reads[2];
    const double dom = medianMs(domRuns, {{clear, [&] { domRead(model, path, icons); }}})[0];
    clear();
    // The view outlives this model, so it is detached before the model is destroyed.
    view.setModel(nullptr);

    std::printf("\n%d classes, %.1f MB, medians of %d runs, CPU time\n", classes, mb, runs);
    std::printf("  read   bare QXmlStreamReader pass  %9.1f ms\n", bare);
    std::printf("         readXml into a viewed model %9.1f ms  %.2fx bare (goal <= 1.5x)\n", stream, stream / bare);
    std::printf("         same, replacing a full tree %9.1f ms  %.2fx bare\n", replace, replace / bare);
    std::printf("         QDomDocument route          %9.1f ms  %.2fx bare\n", dom, dom / bare);

    const QString bareOut = dir + QStringLiteral("/bare_out.xml");
    const QString atomicOut = dir + QStringLiteral("/atomic_out.xml");
    const QString domOut = dir + QStringLiteral("/dom_out.xml");
    const TemplateInfo info{QStringLiteral("Bench"), QStringLiteral("Lib")};
    // The bare writer and the template writer take turns over the same source model.
    const std::vector<double> writes = medianMs(runs, {{nullptr, [&] { bareWrite(source, bareOut); }},
                                                       {nullptr, [&] { writeTemplateFile(&source, info, atomicOut); }}});
    const double bareW = writes[0], atomicW = writes[1];
    const double domW = medianMs(domRuns, {{nullptr, [&] { domWrite(source, domOut); }}})[0];
    std::printf("  write  bare QXmlStreamWriter       %9.1f ms\n", bareW);
    std::printf("         writeXml, atomic            %9.1f ms  %.2fx bare (goal <= 1.3x)\n", atomicW,
                atomicW / bareW);
    std::printf("         QDomDocument route          %9.1f ms  %.2fx bare\n", domW, domW / bareW);

    // Memory is probed only at the largest size, one child process per route.
    if (classes >= 100000) {
        const Memory stream = probeMemory(QStringLiteral("stream"), path);
        const Memory dom = probeMemory(QStringLiteral("dom"), path);
        std::printf("  memory readXml: peak %.0f MB while the finished model holds %.0f MB (heap; %.0f MB resident)"
                    "  %.2fx (goal <= 1.5x)\n",
                    stream.peakMb, stream.holdsMb, stream.rssMb, stream.peakMb / stream.holdsMb);
        std::printf("         QDomDocument route: peak %.0f MB for %.0f MB held  %.2fx\n", dom.peakMb, dom.holdsMb,
                    dom.peakMb / dom.holdsMb);
    }
}

// Writes the given number of copies of a 1,000-class template, named Template 0 onwards, plus
// three broken files. It then times three header scanners over the folder: readTemplateInfo, the
// root-only reader and the DOM header. Each scanner counts the files whose header gives a
// non-empty name.
void benchFolder(int files, const QString& dir)
{
    const QString folder = dir + QStringLiteral("/folder");
    QDir().mkpath(folder);
    QStandardItemModel source;
    buildTemplate(source, 1000);
    for (int i = 0; i < files; ++i)
        writeTemplateFile(&source, {QStringLiteral("Template %1").arg(i), QStringLiteral("Lib")},
                          folder + QStringLiteral("/t%1.xml").arg(i, 3, 10, QLatin1Char('0')));
    // Files a scan must skip: cut short, broken at the very end, another root.
    QFile cut(folder + QStringLiteral("/t000.xml"));
    cut.open(QIODevice::ReadOnly);
    const QByteArray whole = cut.readAll();
    auto write = [&folder](const QString& name, const QByteArray& bytes) {
        QFile out(folder + QLatin1Char('/') + name);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    };
    // The three broken files: the first half of t000, t000 with a stray "<" after its end, and a
    // document under another root.
    write(QStringLiteral("bad_cut.xml"), whole.left(whole.size() / 2));
    write(QStringLiteral("bad_end.xml"), whole + "<");
    write(QStringLiteral("bad_root.xml"), "<catalogue name=\"x\"/>");

    auto scan = [&folder](const std::function<TemplateInfo(const QString&)>& header) {
        int listed = 0;
        const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files);
        for (const QFileInfo& entry : entries) {
            // Counts only files whose header yields a non-empty name.
            if (!header(entry.absoluteFilePath()).name.isEmpty())
                ++listed;
        }
        return listed;
    };
    int listedStream = 0, listedDom = 0, listedRoot = 0;
    // Three runs. The readTemplateInfo and root-only scans take turns, and the DOM scan is timed
    // on its own below.
    const std::vector<double> scans = medianMs(3, {{nullptr, [&] { listedStream = scan(readTemplateInfo); }},
                                                   {nullptr, [&] { listedRoot = scan(rootOnlyHeader); }}});
    const double stream = scans[0], root = scans[1];
    const double dom = medianMs(3, {{nullptr, [&] { listedDom = scan(domHeader); }}})[0];
    std::printf("\nstart-up scan of %d files of 1,000 classes plus 3 broken ones\n", files);
    std::printf("  QDomDocument scan            %9.1f ms  lists %d\n", dom, listedDom);
    std::printf("  readTemplateInfo scan        %9.1f ms  lists %d  %.1fx faster than DOM (goal >= 5x)\n", stream,
                listedStream, dom / stream);
    // The root-only reader also counts bad_cut and bad_end, whose roots are intact, but not
    // bad_root.
    std::printf("  stopping at the root element %9.1f ms  lists %d  (lists broken files too)\n", root, listedRoot);
}

} // namespace

int main(int argc, char** argv)
{
    // Child mode for probeMemory. It needs a GUI application because iconTable paints pixmaps.
    if (argc == 4 && qstrcmp(argv[1], "--memory-probe") == 0) {
        QGuiApplication app(argc, argv);
        return memoryProbe(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 3 && qstrcmp(argv[1], "--read-loop") == 0) {
        // For a profiler: reads one template over and over.
        QCoreApplication app(argc, argv);
        QTemporaryDir dir;
        QStandardItemModel model;
        buildTemplate(model, QByteArray(argv[2]).toInt());
        const QString path = dir.filePath(QStringLiteral("loop.xml"));
        // An empty TemplateInfo: only the classes matter to the loop.
        writeTemplateFile(&model, TemplateInfo(), path);
        for (int run = 0; run < 20; ++run) {
            QStandardItemModel target;
            readTemplateFile(&target, path, false, QMap<int, QIcon>());
        }
        return 0;
    }
    // Falls back to offscreen only when no platform is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    QTemporaryDir dir;
    const QMap<int, QIcon> icons = iconTable();
    QTreeView view;
    view.resize(400, 600);
    // Shown so that reads into the attached model update a visible view.
    view.show();

    for (int classes : {1000, 10000, 100000}) {
        // --quick stops after 10,000 classes.
        if (quick && classes > 10000)
            break;
        benchSize(classes, dir.path(), icons, view);
        // Flushed so each size's figures appear before the next, longer size starts.
        std::fflush(stdout);
    }
    // Twenty files in quick mode, two hundred otherwise.
    benchFolder(quick ? 20 : 200, dir.path());
    return 0;
}
