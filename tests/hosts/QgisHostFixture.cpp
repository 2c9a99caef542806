/*
 * Implements the shared host fixture over QGIS: the global QgsProject, a QgsMapCanvas tied to the
 * project's layer tree by a bridge, and a VTQgisHost over both. The constructor clears the project
 * and sets it to EPSG:3857, sends application settings to a file in the fixture's directory, and
 * empties the host's template and style folders. The destructor resets the host before the bridge,
 * clears the project and then drops the canvas. Dataset layers are written as GeoPackage files and
 * opened through the ogr provider, while libraries are exported as QGIS style XML and then
 * reloaded by the host. LibraryLog records messages of the "vtcsm" logging category, and
 * runQgisTest runs a test object inside a QgsApplication with a throwaway profile.
 */
#include "QgisHostFixture.h"

#include "VTApplication.h"
#include "VTMapCanvas.h"
#include "VTQgisCaptureTool.h"
#include "VTQgisHost.h"
#include "VTQgisObjects.h"

#include <qgsapplication.h>
#include <qgscategorizedsymbolrenderer.h>
#include <qgsexpression.h>
#include <qgsexpressionnodeimpl.h>
#include <qgsfillsymbol.h>
#include <qgslayertree.h>
#include <qgslayertreemapcanvasbridge.h>
#include <qgslinesymbol.h>
#include <qgsmapcanvas.h>
#include <qgsmarkersymbol.h>
#include <qgsmemoryproviderutils.h>
#include <qgsproject.h>
#include <qgssettings.h>
#include <qgsstyle.h>
#include <qgsvectorfilewriter.h>
#include <qgsvectorlayer.h>

#include <QDir>

#include <algorithm>
#include <QTest>

namespace hosttest {

namespace {

// styleType 0 gives a marker, 1 a line and any other value a fill. QColor::name() gives #rrggbb,
// so only the colour's RGB reaches the symbol.
QgsSymbol* symbolOf(const SymbolDef& def)
{
    const QVariantMap props{{QStringLiteral("color"), def.color.name()}};
    switch (def.styleType) {
    case 0:
        return QgsMarkerSymbol::createSimple(props);
    case 1:
        return QgsLineSymbol::createSimple(props);
    default:
        return QgsFillSymbol::createSimple(props);
    }
}

} // namespace

QgisHostFixture::QgisHostFixture()
{
    QgsProject::instance()->clear();
    QgsProject::instance()->setCrs(QgsCoordinateReferenceSystem(QStringLiteral("EPSG:3857")));
    // Captures in tests never wait for an attribute form.
    QgsSettings().setValue(QStringLiteral("qgis/digitizing/disable_enter_attribute_values_dialog"), true);
    // Keeps settings written during a test inside the fixture's directory.
    VTApplication::setSettingsFilePath(m_dir.filePath(QStringLiteral("vtgis.ini")));
    m_canvas = std::make_unique<QgsMapCanvas>();
    m_canvas->resize(400, 400);
    m_canvas->setDestinationCrs(QgsProject::instance()->crs());
    m_canvas->setExtent(QgsRectangle(0, 0, 1000, 1000));
    // The bridge puts layers added to the project onto the canvas in layer-tree order.
    m_bridge = std::make_unique<QgsLayerTreeMapCanvasBridge>(QgsProject::instance()->layerTreeRoot(), m_canvas.get());
    m_host = std::make_unique<VTQgisHost>(QgsProject::instance(), m_canvas.get(), nullptr, nullptr);
    // Templates or libraries left by an earlier fixture would otherwise be seen by this one.
    QDir(VTQgisHost::templateFolder()).removeRecursively();
    QDir(VTQgisHost::styleFolder()).removeRecursively();
}

// The host goes first, before the bridge, project and canvas it was built over.
QgisHostFixture::~QgisHostFixture()
{
    m_host.reset();
    m_bridge.reset();
    QgsProject::instance()->clear();
    m_canvas.reset();
    VTApplication::setSettingsFilePath(QString());
    QDir(VTQgisHost::templateFolder()).removeRecursively();
    QDir(VTQgisHost::styleFolder()).removeRecursively();
}

// Drops only the host. provider, canvas and the tool queries go through it, so they need a host.
void QgisHostFixture::destroyHost() { m_host.reset(); }

VTMapInfoProvider* QgisHostFixture::provider() { return m_host->mapInfoProvider(); }
VTMapCanvas* QgisHostFixture::canvas() { return m_host->mapCanvas(); }
QString QgisHostFixture::templateFolder() { return VTQgisHost::templateFolder(); }

// Each library becomes its own name.xml in the style folder. The whole folder is then reloaded, so
// libraries added earlier are loaded again too.
void QgisHostFixture::addLibrary(const QString& name, const QList<SymbolDef>& symbols)
{
    QgsStyle style;
    style.createMemoryDatabase();
    for (const SymbolDef& symbol : symbols)
        style.addSymbol(symbol.name, symbolOf(symbol), true);
    QVERIFY(style.exportXml(QDir(VTQgisHost::styleFolder()).filePath(name + QStringLiteral(".xml"))));
    m_host->loadStyleLibraries(VTQgisHost::styleFolder());
}

// The written features get only CODE (attribute 0); NAME stays unset and no feature has a
// geometry. An existing file has only this dataset's layer replaced; otherwise the file is
// created. A failed write only logs a warning and still returns the path, so addDatasetLayer's
// validity check is what stops the test.
QString QgisHostFixture::writeGeoPackage(const QString& fileName, const QString& dataset, int layerType,
                                         const QStringList& codes)
{
    QgsFields fields;
    fields.append(QgsField(QStringLiteral("CODE"), QVariant::String));
    fields.append(QgsField(QStringLiteral("NAME"), QVariant::String));
    std::unique_ptr<QgsVectorLayer> memory(QgsMemoryProviderUtils::createMemoryLayer(
        dataset, fields, VTObjects::wkbTypeOf(layerType), QgsProject::instance()->crs()));
    QgsFeatureList features;
    for (const QString& code : codes) {
        QgsFeature feature(fields);
        feature.setAttribute(0, code);
        features << feature;
    }
    memory->dataProvider()->addFeatures(features);
    const QString path = m_dir.filePath(fileName);
    QgsVectorFileWriter::SaveVectorOptions options;
    options.driverName = QStringLiteral("GPKG");
    options.layerName = dataset;
    options.actionOnExistingFile = QFile::exists(path) ? QgsVectorFileWriter::CreateOrOverwriteLayer
                                                       : QgsVectorFileWriter::CreateOrOverwriteFile;
    QString error;
    const auto result = QgsVectorFileWriter::writeAsVectorFormatV3(
        memory.get(), path, QgsProject::instance()->transformContext(), options, &error);
    if (result != QgsVectorFileWriter::NoError)
        qWarning("writing %s failed: %s", qPrintable(path), qPrintable(error));
    return path;
}

void QgisHostFixture::addDatasetLayer(const QString& dataset, const QString& layerName, int layerType,
                                      const QStringList& codes)
{
    const QString path = writeGeoPackage(dataset + QStringLiteral(".gpkg"), dataset, layerType, codes);
    // The |layername= suffix picks the dataset's table inside the GeoPackage, and the project
    // takes ownership once the layer is added.
    auto* layer = new QgsVectorLayer(path + QStringLiteral("|layername=") + dataset, layerName, QStringLiteral("ogr"));
    QVERIFY(layer->isValid());
    QgsProject::instance()->addMapLayer(layer);
}

void QgisHostFixture::setCategorizedRenderer(const QString& layerName, const QString& field, const QString& value)
{
    QgsVectorLayer* layer = layerNamed(layerName);
    // One category whose value and label are both value, drawn with QGIS's default symbol for the
    // layer's geometry type.
    QgsCategoryList categories{QgsRendererCategory(value, QgsSymbol::defaultSymbol(layer->geometryType()), value)};
    layer->setRenderer(new QgsCategorizedSymbolRenderer(field, categories));
}

// The first layer with that name, or null when there is none or it is not a vector layer.
QgsVectorLayer* QgisHostFixture::layerNamed(const QString& name) const
{
    const QList<QgsMapLayer*> layers = QgsProject::instance()->mapLayersByName(name);
    return layers.isEmpty() ? nullptr : qobject_cast<QgsVectorLayer*>(layers.first());
}

// findLayers walks the layer tree from the top, giving the top-first order HostFixture promises.
QStringList QgisHostFixture::layerNames()
{
    QStringList names;
    for (QgsLayerTreeLayer* node : QgsProject::instance()->layerTreeRoot()->findLayers())
        names << node->layer()->name();
    return names;
}

QString QgisHostFixture::currentLayerName()
{
    return m_canvas->currentLayer() ? m_canvas->currentLayer()->name() : QString();
}

// Any layer that is missing, has no renderer or has a non-categorized renderer yields the default
// view with categorized false.
RendererView QgisHostFixture::renderer(const QString& layerName)
{
    RendererView view;
    QgsVectorLayer* layer = layerNamed(layerName);
    if (!layer || !layer->renderer() || layer->renderer()->type() != QLatin1String("categorizedSymbol"))
        return view;
    const auto* categorized = static_cast<const QgsCategorizedSymbolRenderer*>(layer->renderer());
    view.categorized = true;
    // The field the renderer reads: QGIS's renderer may name it quoted.
    const QgsExpression expression(categorized->classAttribute());
    // A class attribute such as "CODE" in double quotes parses as a field reference and yields
    // CODE; anything else is reported as written.
    view.field = expression.isField()
                     ? static_cast<const QgsExpressionNodeColumnRef*>(expression.rootNode())->name()
                     : categorized->classAttribute();
    for (const QgsRendererCategory& category : categorized->categories()) {
        const QString value = category.value().toString();
        // The catch-all category has an empty value and is reported as "<all other values>".
        view.values << (value.isEmpty() ? QStringLiteral("<all other values>") : value);
    }
    return view;
}

QStringList QgisHostFixture::fieldNames(const QString& layerName)
{
    QgsVectorLayer* layer = layerNamed(layerName);
    QStringList names = layer ? layer->fields().names() : QStringList();
    // A GeoPackage's key column is the store's, not the dataset's.
    names.removeAll(QStringLiteral("fid"));
    return names;
}

// Reads the values held by the host's symbolic-mapping tool. QMap orders the result by field name.
QMap<QString, QString> QgisHostFixture::toolValues()
{
    QMap<QString, QString> values;
    const auto* tool = dynamic_cast<VTObjects::GXQgisSymbolicMappingTool*>(m_host->tool());
    for (const auto& [name, value] : tool->attributeValues())
        values.insert(name.toQString(), value.toQString());
    return values;
}

// True only when the capture tool exists, is the canvas's map tool, and the host's own canvas
// routes to the symbolic-mapping tool.
bool QgisHostFixture::toolActive()
{
    return m_host->captureMapTool() && m_canvas->mapTool() == m_host->captureMapTool()
           && m_host->mapCanvas()->getMapTool() == m_host->tool();
}

namespace {

// Shared by every LibraryLog, so only one should record at a time.
QStringList g_libraryLines;
QtMessageHandler g_previousHandler = nullptr;

// Records messages of the "vtcsm" category, then passes every message on so the previous handler
// still prints it.
void recordLibraryLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "vtcsm") == 0)
        g_libraryLines << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

// Starts each log empty and keeps the previous handler so the destructor can put it back.
LibraryLog::LibraryLog()
{
    g_libraryLines.clear();
    g_previousHandler = qInstallMessageHandler(recordLibraryLog);
}

LibraryLog::~LibraryLog() { qInstallMessageHandler(g_previousHandler); }

QStringList LibraryLog::lines() const { return g_libraryLines; }

// Returns the lines containing every part. An empty parts list matches every line, since all_of
// over nothing is true.
QStringList LibraryLog::linesWith(const QStringList& parts) const
{
    QStringList found;
    for (const QString& line : g_libraryLines) {
        if (std::all_of(parts.begin(), parts.end(), [&line](const QString& part) { return line.contains(part); }))
            found << line;
    }
    return found;
}

// The application lives in an inner scope, so it is destroyed, after exitQgis, before the profile
// directory is removed. initQgis runs before any test function.
int runQgisTest(int argc, char** argv, QObject* test)
{
    QTemporaryDir profile;
    int result = 0;
    {
        QgsApplication app(argc, argv, true, profile.path());
        QgsApplication::setPrefixPath(QStringLiteral("/usr"), true);
        QgsApplication::initQgis();
        result = QTest::qExec(test, argc, argv);
        QgsApplication::exitQgis();
    }
    return result;
}

} // namespace hosttest
