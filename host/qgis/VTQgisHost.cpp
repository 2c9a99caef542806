#include "VTQgisHost.h"

#include "VTMapInfoProvider.h"
#include "VTQgisCaptureTool.h"
#include "VTQgisMapCanvas.h"
#include "VTQgisObjects.h"

#include <qgisinterface.h>
#include <qgsadvanceddigitizingdockwidget.h>
#include <qgsapplication.h>
#include <qgsmapcanvas.h>
#include <qgsproject.h>

#include <QDir>
#include <QFileInfo>

using namespace VTObjects;

namespace {

QString profileFolder(const QString& name)
{
    const QString path = QDir(QgsApplication::qgisSettingsDirPath()).filePath(QStringLiteral("symbolicmapping/") + name);
    // Made on first use so that "New template" has somewhere to write.
    QDir().mkpath(path);
    return path;
}

class Provider : public VTMapInfoProvider
{
public:
    Provider(GXMap* map, VTMapCanvas* canvas) : m_map(map), m_canvas(canvas) {}
    GXMap* getMap() override { return m_map; }
    GXToolBuddy* getToolBuddy() override { return m_canvas.data(); }

private:
    GXMap* m_map;
    QPointer<VTMapCanvas> m_canvas;
};

} // namespace

struct VTQgisHost::Private
{
    QPointer<QgsMapCanvas> canvas;
    std::unique_ptr<QgsAdvancedDigitizingDockWidget> ownCadDockWidget;
    GXRefPtr<GXQgisMap> map;
    GXRefPtr<GXMapView> view;
    QPointer<VTQgisMapCanvas> mapCanvas;
    GXRefPtr<GXQgisSymbolicMappingTool> tool;
    std::unique_ptr<Provider> provider;
};

VTQgisHost::VTQgisHost(QgsProject* project, QgsMapCanvas* canvas, QgsAdvancedDigitizingDockWidget* cadDockWidget,
                       QgisInterface* iface)
    : d(new Private)
{
    d->canvas = canvas;
    if (!cadDockWidget && canvas) {
        d->ownCadDockWidget.reset(new QgsAdvancedDigitizingDockWidget(canvas));
        cadDockWidget = d->ownCadDockWidget.get();
    }

    QPointer<QgsMapCanvas> canvasRef(canvas);
    GXQgisMap::CurrentLayerGetter getCurrent;
    GXQgisMap::CurrentLayerSetter setCurrent;
    if (iface) {
        // QGIS's active layer is what its Layers panel highlights and what
        // its own editing tools work on.
        getCurrent = [iface]() { return iface->activeLayer(); };
        setCurrent = [iface](QgsMapLayer* layer) { iface->setActiveLayer(layer); };
    } else {
        getCurrent = [canvasRef]() { return canvasRef ? canvasRef->currentLayer() : nullptr; };
        setCurrent = [canvasRef](QgsMapLayer* layer) {
            if (canvasRef)
                canvasRef->setCurrentLayer(layer);
        };
    }
    d->map = new GXQgisMap(project, getCurrent, setCurrent);
    d->view = new GXMapView;
    d->view->SetMap(d->map.get());
    if (canvas) {
        d->mapCanvas = new VTQgisMapCanvas(canvas);
        d->mapCanvas->setMapView(d->view.get());
    }
    d->tool = new GXQgisSymbolicMappingTool(cadDockWidget);
    GXCMDPool::GetInstance()->RegisterTool(d->tool.get());
    d->provider.reset(new Provider(d->map.get(), d->mapCanvas.data()));
}

VTQgisHost::~VTQgisHost()
{
    if (d->mapCanvas) {
        d->mapCanvas->SetCurrentTool(nullptr);
        delete d->mapCanvas.data();
    }
    GXCMDPool* pool = GXCMDPool::GetInstance();
    if (pool->GetTool(GXString(SymbolicMappingToolName)) == d->tool.get())
        pool->RemoveTool(GXString(SymbolicMappingToolName));
    d->tool.reset();
    GXStyleSystem::instance.RemoveAllStyleDBs();
    d->provider.reset();
    d->view->SetMap(nullptr);
}

VTMapInfoProvider* VTQgisHost::mapInfoProvider() const { return d->provider.get(); }
VTMapCanvas* VTQgisHost::mapCanvas() const { return d->mapCanvas.data(); }
GXMap* VTQgisHost::map() const { return d->map.get(); }
GXTool* VTQgisHost::tool() const { return d->tool.get(); }
QgsMapTool* VTQgisHost::captureMapTool() const { return d->tool ? d->tool->mapTool() : nullptr; }

int VTQgisHost::loadStyleLibraries(const QString& folder)
{
    GXStyleSystem::instance.RemoveAllStyleDBs();
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name);
    int loaded = 0;
    for (const QFileInfo& file : files) {
        if (const GXRefPtr<GXQgisStyleDB> db =
                GXQgisStyleDB::fromXml(file.absoluteFilePath(), GXString(file.completeBaseName()))) {
            GXStyleSystem::instance.AddStyleDB(db.get());
            ++loaded;
        }
    }
    return loaded;
}

QString VTQgisHost::templateFolder() { return profileFolder(QStringLiteral("template")); }
QString VTQgisHost::styleFolder() { return profileFolder(QStringLiteral("styles")); }
