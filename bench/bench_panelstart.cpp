// What a huge template that sorts first costs a host's start: building the
// panel, and the first showing that reads the template into its tree.
#include "BenchSupport.h"
#include "VTApplication.h"
#include "VTControlSymbolicMapping.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>

#include <cstdio>
#include <memory>

namespace {

// Measures what a large template that sorts first costs a host at start. It writes an XML template
// of 400,000 classes, or as many as the first argument says, into the application's template
// folder as aaa_bench.xml. It then times constructing the panel and its first show with one pass
// of the event loop, reading resident memory before, after construction and after showing.
// writeTemplate emits a root named Aaa and one feature with two fields per class; it returns false
// when the file cannot be opened or a write leaves an error. The file is removed at the end.
bool writeTemplate(const QString& path, int classes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template name=\"Aaa\" symbolDb=\"Lib\">\n");
    for (int i = 0; i < classes; ++i) {
        const QByteArray n = QByteArray::number(i);
        file.write("  <feature code=\"0100_" + n + "\" name=\"class " + n
                   + "\" type=\"3\" datasetName=\"TransportLine\" renderField=\"CODE\">\n"
                     "    <fields>\n"
                     "      <field fieldName=\"CODE\" fieldAliasName=\"code\" value=\"0100_"
                   + n
                   + "\" fieldType=\"4\"/>\n"
                     "      <field fieldName=\"NAME\" fieldAliasName=\"name\" value=\"class "
                   + n + "\" fieldType=\"4\"/>\n    </fields>\n  </feature>\n");
    }
    file.write("</template>\n");
    return file.error() == QFileDevice::NoError;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // toInt gives 0 for an argument that is not a number, and the template then has no classes.
    const int classes = argc > 1 ? QByteArray(argv[1]).toInt() : 400000;
    const QString folder = VTApplication::symbolicMappingTemplateFolder();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/aaa_bench.xml");
    if (!writeTemplate(path, classes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    // Decimal megabytes (1e6 bytes), as printed in the table.
    const double megabytes = QFileInfo(path).size() / 1e6;

    const qint64 before = procStatusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    auto panel = std::make_unique<VTControlSymbolicMapping>(nullptr, nullptr);
    const double constructMs = timer.nsecsElapsed() / 1e6;
    const qint64 constructed = procStatusKb("VmRSS:");
    timer.restart();
    panel->show();
    // One pass of the event loop lets the work queued by show run before the clock is read.
    QCoreApplication::processEvents();
    const double showMs = timer.nsecsElapsed() / 1e6;
    // Takes the first model owned directly by the panel; its row count shows what the first show
    // put into the tree.
    const int rows = panel->findChild<QStandardItemModel*>(QString(), Qt::FindDirectChildrenOnly)->rowCount();
    const qint64 shown = procStatusKb("VmRSS:");

    std::printf("template MB  classes  construct ms  first show ms  rows shown  RSS MB before/constructed/shown\n"
                "%11.1f  %7d  %12.1f  %13.1f  %10d  %.0f/%.0f/%.0f\n",
                megabytes, classes, constructMs, showMs, rows, before / 1024.0, constructed / 1024.0, shown / 1024.0);
    // The panel is destroyed before its template file is removed.
    panel.reset();
    QFile::remove(path);
    return 0;
}
