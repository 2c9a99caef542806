// Building the symbol palette for a group of 2,000 classes, against the same
// number of bare FindStyle calls. Prints medians; run with
// QT_QPA_PLATFORM=offscreen where there is no display.

#include "PanelAccess.h"
#include "VTStyleButton.h"
#include "VTSymbolicFeature.h"

#include "VTObjects.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItem>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace VTObjects;

namespace {

// Times how long the symbol-mapping panel takes to build its palette when a group of kClasses
// classes becomes current. It sets that against kClasses bare FindStyle lookups in the same style
// library, and against constructing kClasses VTStyleButton widgets alone. Every class code S0 to
// S1999 has a point style in the library. The palette is built by selecting the big group in the
// tree and replaced by selecting a lone class whose code has no style. Deferred deletes are then
// flushed, so each run starts without the old palette.
constexpr int kClasses = 2000;

// Makes a tree item that carries a feature record with the given code and type, the name "Class
// <code>", and item text built from code and name.
QStandardItem* featureItem(const QString& code, int type)
{
    VTSymbolicFeature record;
    record.code = code;
    record.name = QStringLiteral("Class %1").arg(code);
    record.type = type;
    auto* item = new QStandardItem(featureItemText(record.code, record.name));
    setFeatureOf(item, record);
    return item;
}

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform only when the variable is unset or empty, so a platform
    // given by the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // One point style per class code, in a library named Symbols, which is the symbol database
    // named in the template info added below.
    GXRefPtr<GXStyleDB> library(new GXStyleDB(L"Symbols"));
    for (int i = 0; i < kClasses; ++i)
        library->AddStyle(new GXStyle(GXStyle::ST_POINT, GXString(QStringLiteral("S%1").arg(i))));
    // Registered in the global style system for the panel to find; it is removed again just before
    // main returns.
    GXStyleSystem::instance.AddStyleDB(library.get());

    VTControlSymbolicMapping panel(nullptr, nullptr);
    PanelAccess access(&panel);
    access.addTemplate(QStringLiteral("Big"), QStringLiteral("/big.xml"),
                            TemplateInfo{QStringLiteral("Big"), QStringLiteral("Symbols")});

    // Code "none" has no style in the library, which gives the tree a second row to switch to
    // between runs.
    QStandardItem* empty = featureItem(QStringLiteral("none"), 1);
    // The big group is itself class S0, with S1 to S1999 as its children: kClasses classes in all.
    QStandardItem* big = featureItem(QStringLiteral("S0"), 1);
    for (int i = 1; i < kClasses; ++i)
        big->appendRow(featureItem(QStringLiteral("S%1").arg(i), 1));
    access.model()->appendRow(empty);
    access.model()->appendRow(big);
    auto* tree = panel.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* area = panel.findChild<QScrollArea*>(QStringLiteral("scrollArea"));

    // Seven runs. The first lambda selects the big group, and the second selects the lone class
    // and flushes deferred deletes, so the replaced palette is destroyed between runs.
    const double build = medianMs(
        7, [&] { tree->setCurrentIndex(big->index()); },
        [&] {
            tree->setCurrentIndex(empty->index());
            // The panel leaves the old palette to the event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
    // The button count printed beside the palette time; it is 0 when the scroll area holds no
    // widget.
    const int buttons = area->widget() ? area->widget()->findChildren<QPushButton*>().size() : 0;

    QStringList codes;
    for (int i = 0; i < kClasses; ++i)
        codes << QStringLiteral("S%1").arg(i);
    const double bare = medianMs(7, [&] {
        int found = 0;
        for (const QString& code : qAsConst(codes))
            found += library->FindStyle(GXStyle::ST_POINT, GXString(code)) ? 1 : 0;
        // Each of the kClasses codes has a style, so any other count means the loop timed failed
        // lookups.
        if (found != kClasses)
            std::printf("unexpected lookups\n");
    });

    // What the palette cannot avoid: one styled button per class.
    const GXRefPtr<GXStyle> style = library->FindStyle(GXStyle::ST_POINT, L"S0");
    // Each run creates kClasses buttons under a stack parent, which deletes them when the lambda
    // ends, so the figure includes their destruction.
    const double widgets = medianMs(7, [&] {
        QWidget parent;
        for (const QString& code : qAsConst(codes))
            new VTStyleButton(code, style, &parent);
    });

    std::printf("palette of %d classes (%d buttons): %.2f ms median, %.2f us per class\n", kClasses, buttons, build,
                build * 1000.0 / kClasses);
    std::printf("%d bare FindStyle calls: %.3f ms median, %.3f us per call\n", kClasses, bare,
                bare * 1000.0 / kClasses);
    std::printf("%d bare VTStyleButton constructions (and destructions): %.2f ms median\n", kClasses, widgets);
    // For example, a 40 ms palette against 0.5 ms of lookups prints 80.0, and against 20 ms of
    // bare buttons prints 2.00.
    std::printf("ratio palette / bare lookups: %.1f; palette / bare buttons: %.2f\n", build / bare, build / widgets);
    GXStyleSystem::instance.RemoveAllStyleDBs();
    return 0;
}
