#include <VTControlSymbolicMapping.h>

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto* panel = new VTControlSymbolicMapping(nullptr, &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, panel);
    return panel->windowTitle() == QLatin1String("Symbolic mapping") ? 0 : 1;
}
