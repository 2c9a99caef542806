// A small host application for the symbolic-mapping panel: a map canvas in
// the centre and the panel docked beside it. Without a display it runs
// offscreen and writes a screenshot.

#include "VTControlSymbolicMapping.h"

#include "VTMapCanvas.h"
#include "VTMapInfoProvider.h"
#include "VTObjects.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {

class DemoProvider : public VTMapInfoProvider
{
public:
    DemoProvider(VTObjects::GXMap* map, VTMapCanvas* canvas) : m_map(map), m_canvas(canvas) {}
    VTObjects::GXMap* getMap() override { return m_map; }
    VTObjects::GXToolBuddy* getToolBuddy() override { return m_canvas; }

private:
    VTObjects::GXMap* m_map;
    VTMapCanvas* m_canvas;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");

    VTObjects::GXRefPtr<VTObjects::GXMap> map(new VTObjects::GXMap);
    VTObjects::GXRefPtr<VTObjects::GXMapView> view(new VTObjects::GXMapView);
    view->SetMap(map.get());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Symbolic mapping demo"));
    auto* canvas = new VTMapCanvas(&window);
    canvas->setMapView(view.get());
    window.setCentralWidget(canvas);
    DemoProvider provider(map.get(), canvas);
    auto* panel = new VTControlSymbolicMapping(&provider, &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, panel);
    window.resize(1100, 700);
    window.show();

    if (!headless)
        return app.exec();

    const QString folder = QDir::currentPath() + QStringLiteral("/demo-screenshots");
    QDir().mkpath(folder);
    QTimer::singleShot(200, &window, [&] {
        const QString path = folder + QStringLiteral("/panel.png");
        window.grab().save(path);
        std::printf("screenshot written to %s\n", qPrintable(path));
        app.quit();
    });
    return app.exec();
}
