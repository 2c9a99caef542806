/*
 * Checks that a program built against the installed library gets the panel's English title, and
 * that after installing the German translator shipped in the library a new panel has a different
 * title; exit status 0 means both held.
 */
#include <VTControlSymbolicMapping.h>

#include <QApplication>
#include <QLocale>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto* panel = new VTControlSymbolicMapping(nullptr, &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, panel);
    if (panel->windowTitle() != QLatin1String("Symbolic mapping"))
        return 1;
    // The translations travel inside the installed library.
    if (!VTControlSymbolicMapping::installTranslator(QLocale(QStringLiteral("de"))))
        return 1;
    VTControlSymbolicMapping german(nullptr, &window);
    return german.windowTitle() != panel->windowTitle() ? 0 : 1;
}
