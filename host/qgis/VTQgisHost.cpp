#include "VTQgisHost.h"

#include "VTApplication.h"
#include "VTLogging.h"
#include "VTMapInfoProvider.h"
#include "VTQgisCaptureTool.h"
#include "VTQgisMapCanvas.h"
#include "VTQgisObjects.h"
#include "VTQgisSavedTables.h"
#include "VTQgisStyleFolder.h"

#include <qgisinterface.h>
#include <qgsadvanceddigitizingdockwidget.h>
#include <qgsapplication.h>
#include <qgsmapcanvas.h>
#include <qgsmessagebar.h>
#include <qgsmessagebaritem.h>
#include <qgsmessageviewer.h>
#include <qgsproject.h>
#include <qgsvectorlayer.h>

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QToolButton>

using namespace VTObjects;

namespace {

QString profileFolder(const QString& name)
{
    // For "template" this gives <QGIS settings dir>/symbolicmapping/template; mkpath makes missing
    // parent folders too, and the path is returned whether or not making it succeeded.
    const QString path = QDir(QgsApplication::qgisSettingsDirPath()).filePath(QStringLiteral("symbolicmapping/") + name);
    // Made on first use so that "New template" has somewhere to write.
    QDir().mkpath(path);
    return path;
}

// Declared ahead because the callbacks built in Provider::scratchLayerActions call it.
void answerScratchLayerMessage(QgsMessageBar* bar, QToolButton* action, bool added);

// The outcome of the scratch-layer message's action.
void showAddedTable(QgsMessageBar* bar, const QString& datasetName, QgsVectorLayer* layer, const QString& where)
{
    // On success the second argument names where the table came from; on failure it carries the
    // reason, so one argument serves both sentences.
    const QString text =
        layer ? QCoreApplication::translate("VTQgisHost", "Table \"%1\" of %2 added as layer \"%3\"; activate the "
                                                          "class again to capture into it.")
                    .arg(datasetName, where, layer->name())
              : QCoreApplication::translate("VTQgisHost", "Table \"%1\" not added: %2.").arg(datasetName, where);
    qCWarning(vtcsmLog).noquote() << text;
    // The success message leaves the bar after 10 seconds; the warning has duration 0 and stays
    // until the user closes it.
    if (bar)
        bar->pushMessage(QCoreApplication::translate("VTQgisHost", "Scratch layer"), text,
                         layer ? Qgis::MessageLevel::Success : Qgis::MessageLevel::Warning, layer ? 10 : 0);
}

// What the panel asks of the host. Canvas, project and message bar are held by QPointer because
// each may be deleted while the provider lives; the map is not owned here.
class Provider : public VTMapInfoProvider
{
public:
    Provider(GXQgisMap* map, VTMapCanvas* canvas, QgsProject* project)
        : m_map(map), m_canvas(canvas), m_project(project)
    {
    }
    GXMap* getMap() override { return m_map; }
    GXToolBuddy* getToolBuddy() override { return m_canvas.data(); }
    void scratchLayerAdded(const QString& classText, const QString& datasetName, int layerType,
                           GXFeatureLayer* layer) override;
    void setMessageBar(QgsMessageBar* messageBar) { m_messageBar = messageBar; }

private:
    QWidget* scratchLayerActions(const QString& details, const QString& datasetName, int layerType);

    GXQgisMap* m_map;
    QPointer<VTMapCanvas> m_canvas;
    QPointer<QgsProject> m_project;
    QPointer<QgsMessageBar> m_messageBar;
};

// Features captured into a scratch layer are lost when QGIS closes: the user
// hears of it before the first click, in one line with the details behind
// "More info", and may fetch the dataset's table from a saved connection.
void Provider::scratchLayerAdded(const QString& classText, const QString& datasetName, int layerType,
                                 GXFeatureLayer* /*layer*/)
{
    // The layer-type code is shown as QGIS's geometry name; an unknown code shows as no geometry.
    const QString geometry = QgsWkbTypes::displayString(wkbTypeOf(layerType));
    QString details = QCoreApplication::translate("VTQgisHost",
                                                  "%1 captures into a temporary scratch layer \"%2\" (%3): no layer "
                                                  "of the project reads dataset %2 with %3 geometry, and the scratch "
                                                  "layer's features are lost when QGIS closes unless you save them.")
                          .arg(classText, datasetName, geometry);
    // Layers of the project that were looked at but not taken are appended, joined by "; ", so the
    // log and "More info" say why none fitted.
    const QStringList misses = m_map->nearMisses(datasetName, layerType);
    if (!misses.isEmpty())
        details += QLatin1Char(' ')
                   + QCoreApplication::translate("VTQgisHost", "Not taken: %1.").arg(misses.join(QStringLiteral("; ")));
    qCWarning(vtcsmLog).noquote() << details;
    // The full details are always logged; the bar gets a shorter line only when one has been set.
    if (!m_messageBar)
        return;
    const QString text = QCoreApplication::translate("VTQgisHost", "%1 captures into scratch layer \"%2\", which "
                                                                   "QGIS does not keep.")
                             .arg(classText, datasetName);
    auto* item = new QgsMessageBarItem(QCoreApplication::translate("VTQgisHost", "Scratch layer"), text,
                                       scratchLayerActions(details, datasetName, layerType),
                                       Qgis::MessageLevel::Warning, 0);
    item->setObjectName(QStringLiteral("scratchLayerMessage"));
    m_messageBar->pushItem(item);
}

QWidget* Provider::scratchLayerActions(const QString& details, const QString& datasetName, int layerType)
{
    // Made without a parent: the message bar item takes it in as the item's widget.
    auto* actions = new QWidget;
    auto* layout = new QHBoxLayout(actions);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* more = new QToolButton(actions);
    more->setObjectName(QStringLiteral("scratchLayerMoreInfo"));
    more->setText(QCoreApplication::translate("VTQgisHost", "More info"));
    // The details are captured by value, so the viewer does not depend on the provider. The viewer
    // opens over the button's window without blocking, and the connection goes away with the
    // button.
    QObject::connect(more, &QToolButton::clicked, more, [details, more]() {
        auto* viewer = new QgsMessageViewer(more->window());
        viewer->setTitle(QCoreApplication::translate("VTQgisHost", "Scratch layer"));
        viewer->setMessageAsPlainText(details);
        viewer->showMessage(false);
    });
    layout->addWidget(more);

    // Only connections the user saved are offered: nothing is asked of a
    // database the user did not name.
    const QList<VTQgisSavedConnection> connections = savedConnections();
    // With no saved connection only "More info" is offered.
    if (!connections.isEmpty()) {
        auto* add = new QToolButton(actions);
        add->setObjectName(QStringLiteral("scratchLayerAddSavedTable"));
        add->setText(QCoreApplication::translate("VTQgisHost", "Add table from a saved connection"));
        // Copied as QPointers so the click handler can tell whether the bar or the project has
        // been deleted in the meantime.
        QPointer<QgsMessageBar> bar = m_messageBar;
        QPointer<QgsProject> project = m_project;
        QObject::connect(add, &QToolButton::clicked, add, [=]() {
            if (!project)
                return;
            // Disabled while the databases are asked, so a second click cannot start a second
            // search; answerScratchLayerMessage enables it again after a miss.
            add->setEnabled(false);
            // The user may close the message before the answer comes: then only the report is
            // shown and the button is not touched.
            QPointer<QToolButton> source = add;
            // The project outlives the message, which the user may close
            // while the databases are asked.
            addSavedTable(project, datasetName, layerType, connections, project,
                          [bar, datasetName, source](QgsVectorLayer* layer, const QString& where) {
                              if (source)
                                  answerScratchLayerMessage(bar, source, layer != nullptr);
                              showAddedTable(bar, datasetName, layer, where);
                          });
        });
        layout->addWidget(add);
    }
    return actions;
}

// The warning has done its work once the table is in the project; after a
// miss the user may save a connection and try again.
void answerScratchLayerMessage(QgsMessageBar* bar, QToolButton* action, bool added)
{
    // After success the button stays disabled; after a miss it can be clicked again.
    action->setEnabled(!added);
    if (!added || !bar)
        return;
    // The button sits somewhere inside the message bar item, so its parents are walked up to the
    // first QgsMessageBarItem, and that item is taken off the bar.
    for (QWidget* widget = action; widget; widget = widget->parentWidget()) {
        if (auto* item = qobject_cast<QgsMessageBarItem*>(widget)) {
            bar->popWidget(item);
            return;
        }
    }
}

} // namespace

// The host's state. ownCadDockWidget is filled only when the caller gave no dock widget but did
// give a canvas.
struct VTQgisHost::Private
{
    QPointer<QgsMapCanvas> canvas;
    std::unique_ptr<QgsAdvancedDigitizingDockWidget> ownCadDockWidget;
    GXRefPtr<GXQgisMap> map;
    GXRefPtr<GXMapView> view;
    QPointer<VTQgisMapCanvas> mapCanvas;
    GXRefPtr<GXQgisSymbolicMappingTool> tool;
    std::unique_ptr<Provider> provider;
    std::unique_ptr<VTQgisStyleFolder> styleFolder = std::make_unique<VTQgisStyleFolder>();
};

VTQgisHost::VTQgisHost(QgsProject* project, QgsMapCanvas* canvas, QgsAdvancedDigitizingDockWidget* cadDockWidget,
                       QgisInterface* iface)
    : d(new Private)
{
    d->canvas = canvas;
    // Without a canvas no dock widget can be made, and the tool gets null.
    if (!cadDockWidget && canvas) {
        d->ownCadDockWidget.reset(new QgsAdvancedDigitizingDockWidget(canvas));
        cadDockWidget = d->ownCadDockWidget.get();
    }

    // Guarded, because the callbacks may run after the canvas is deleted; they then read no layer
    // and set nothing.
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
    // Registered in the global pool; the destructor takes it out only while the pool still holds
    // this very tool under its name.
    GXCMDPool::GetInstance()->RegisterTool(d->tool.get());
    d->provider.reset(new Provider(d->map.get(), d->mapCanvas.data(), project));
    if (iface)
        d->provider->setMessageBar(iface->messageBar());
}

VTQgisHost::~VTQgisHost()
{
    if (d->mapCanvas) {
        d->mapCanvas->SetCurrentTool(nullptr);
        delete d->mapCanvas.data();
    }
    GXCMDPool* pool = GXCMDPool::GetInstance();
    // A different tool registered under the same name by someone else stays in the pool.
    if (pool->GetTool(GXString(SymbolicMappingToolName)) == d->tool.get())
        pool->RemoveTool(GXString(SymbolicMappingToolName));
    d->tool.reset();
    // Clears every style library of the global style system, those added through addStyleLibrary
    // included.
    GXStyleSystem::instance.RemoveAllStyleDBs();
    d->provider.reset();
    // The view lets go of the map; the remaining references in Private are released when d is
    // destroyed.
    d->view->SetMap(nullptr);
}

VTMapInfoProvider* VTQgisHost::mapInfoProvider() const { return d->provider.get(); }
VTMapCanvas* VTQgisHost::mapCanvas() const { return d->mapCanvas.data(); }
GXMap* VTQgisHost::map() const { return d->map.get(); }
GXTool* VTQgisHost::tool() const { return d->tool.get(); }
void VTQgisHost::setMessageBar(QgsMessageBar* messageBar) { d->provider->setMessageBar(messageBar); }
// Null until the tool has put a map tool on the canvas.
QgsMapTool* VTQgisHost::captureMapTool() const { return d->tool ? d->tool->mapTool() : nullptr; }

// Returns how many libraries the folder gave.
int VTQgisHost::loadStyleLibraries(const QString& folder) { return d->styleFolder->follow(folder); }

VTQgisStyleFolder* VTQgisHost::styleLibraries() const { return d->styleFolder.get(); }

void VTQgisHost::addStyleLibrary(const QString& name, StyleLibraryLoader loader, const QString& source)
{
    GXStyleSystem::instance.AddStyleDB(VTApplication::styleLibraryFromLoader(name, std::move(loader), source).get());
}

// Both folders are made on first call if missing, so a caller may write into them at once.
QString VTQgisHost::templateFolder() { return profileFolder(QStringLiteral("template")); }
QString VTQgisHost::styleFolder() { return profileFolder(QStringLiteral("styles")); }
