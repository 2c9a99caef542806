// A small host application for the symbolic-mapping panel: a map canvas in
// the centre and the panel docked beside it, over the reference host and the
// sample data installed beside the program. On a desktop it opens the window;
// without a display (or with --tour) it takes a scripted tour through
// capture and the template manager and writes screenshots. --check makes the exit status tell whether the tour's checks
// passed (77: nothing to check, the panel has no template menu).

#include "DemoHost.h"
#include "DemoTour.h"
#include "DemoWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>

#include <cstdio>

namespace {
// What CTest takes for a skipped test.
constexpr int kSkipped = 77;
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vtdemo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Symbolic mapping demo host"));
    parser.addHelpOption();
    const QCommandLineOption tourOption(QStringLiteral("tour"), QStringLiteral("Take the scripted tour, then quit."));
    const QCommandLineOption checkOption(QStringLiteral("check"),
                                         QStringLiteral("Take the tour; exit with 1 when a check fails."));
    const QCommandLineOption folderOption(QStringLiteral("screenshots"),
                                          QStringLiteral("Folder for the tour's screenshots and report."),
                                          QStringLiteral("folder"),
                                          QDir::currentPath() + QStringLiteral("/demo-screenshots"));
    parser.addOption(tourOption);
    parser.addOption(checkOption);
    parser.addOption(folderOption);
    parser.process(app);

    const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen")
                          || QGuiApplication::platformName() == QLatin1String("minimal");
    const bool tour = headless || parser.isSet(tourOption) || parser.isSet(checkOption);

    DemoHost host;
    host.start();
    DemoWindow window(host);
    window.show();
    if (!tour)
        return app.exec();

    const QString folder = QDir(parser.value(folderOption)).absolutePath();
    int status = 0;
    QTimer::singleShot(0, &window, [&] {
        DemoTour demoTour(window, host, folder);
        const DemoTour::Outcome outcome = demoTour.run();
        for (const QString& line : demoTour.report())
            std::printf("%s\n", qPrintable(line));
        std::printf("screenshots and report written to %s\n", qPrintable(folder));
        std::fflush(stdout);
        if (parser.isSet(checkOption))
            status = outcome == DemoTour::Passed ? 0 : outcome == DemoTour::Skipped ? kSkipped : 1;
        app.quit();
    });
    app.exec();
    return status;
}
