// A small host application for the symbolic-mapping panel: a map canvas in
// the centre and the panel docked beside it, over the reference host and the
// sample data installed beside the program. On a desktop it opens the window;
// without a display (or with --tour) it takes a scripted tour through
// capture and the template manager and writes screenshots. --check makes the exit status tell whether the tour's checks
// passed (77: nothing to check, the panel has no template menu). The texts
// follow the system's locale, or the one --lang names (zh_CN, de).

#include "DemoHost.h"
#include "DemoTour.h"
#include "DemoWindow.h"
#include "VTControlSymbolicMapping.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <memory>

namespace {
// What CTest takes for a skipped test.
constexpr int kSkipped = 77;

bool installTranslation(const QString& name, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>(qApp);
    if (!translator->load(name, folder))
        return false;
    QCoreApplication::installTranslator(translator.release());
    return true;
}

// The library's texts, the demo's own and Qt's dialogs (file dialogs, the
// buttons of message boxes) in one language: the first of the locale's that
// the library speaks.
void installTranslations(const QLocale& locale)
{
    if (!VTControlSymbolicMapping::installTranslator(locale))
        return;
    for (const QString& language : locale.uiLanguages()) {
        const QLocale candidate(language);
        if (candidate.language() == QLocale::English)
            return;
        if (installTranslation(QStringLiteral("vtdemo_") + candidate.name(), QStringLiteral(":/i18n"))) {
            installTranslation(QStringLiteral("qtbase_") + candidate.name(),
                               QLibraryInfo::location(QLibraryInfo::TranslationsPath));
            QLocale::setDefault(candidate);
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Sharp on high-density screens: the window scales with the screen, and
    // icons and pixmaps bring their "@2x" pictures. Qt 5 rounds the scale, so
    // a 125 % screen keeps whole pixels and gets larger fonts instead.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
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
    const QCommandLineOption langOption(QStringLiteral("lang"),
                                        QStringLiteral("Language of the texts, as a locale (zh_CN, de); "
                                                       "the system's by default."),
                                        QStringLiteral("locale"));
    parser.addOption(tourOption);
    parser.addOption(checkOption);
    parser.addOption(folderOption);
    parser.addOption(langOption);
    parser.process(app);
    installTranslations(parser.isSet(langOption) ? QLocale(parser.value(langOption)) : QLocale::system());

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
