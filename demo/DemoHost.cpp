/*
 * Sets up the demo's host side: a map with a local coordinate system shown by a view, the loaded
 * style libraries, a settings file and theme folder beside the executable, and the registered
 * symbolic-mapping tool. start() must run once before the panel uses the host. It points settings
 * at the application folder, loads the style libraries, registers the tool, then adds the sample
 * layers, whose renderers look up symbols in the library loaded just before. The destructor undoes
 * the tool registration and the library loading.
 */
#include "DemoHost.h"

#include "VTApplication.h"
#include "VTReferenceMapCanvas.h"
#include "VTStyleLibraryFile.h"
#include "VtOperateFeatureTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

using namespace VTObjects;

DemoHost::DemoHost()
    : m_map(new GXMap), m_view(new GXMapView), m_tool(new GXToolSymbolicMapping)
{
    m_map->SetSpatialReference(new GXCoordinateSystem(L"Local grid (metres)"));
    m_view->SetMap(m_map.get());
}

DemoHost::~DemoHost()
{
    // Undoes what start() did: the tool is unregistered by name, and every style library in the
    // shared style system is dropped.
    GXCMDPool::GetInstance()->RemoveTool(m_tool->GetName());
    GXStyleSystem::instance.RemoveAllStyleDBs();
}

QString DemoHost::appFolder() { return QCoreApplication::applicationDirPath(); }

// Stays null until setCanvas is called.
GXToolBuddy* DemoHost::getToolBuddy() { return m_canvas; }

GXRefPtr<GXStyleDB> DemoHost::styleLibrary(const QString& name)
{
    // Returns the first loaded library whose name matches without regard to case, skipping null
    // entries.
    for (const GXRefPtr<GXStyleDB>& db : GXStyleSystem::instance.GetStyleDBs()) {
        if (db && db->GetName().toQString().compare(name, Qt::CaseInsensitive) == 0)
            return db;
    }
    return nullptr;
}

int DemoHost::styleTypeOf(int layerType)
{
    // Points and multipoints map to point styles and polylines to line styles. Every other layer
    // type, polygons and unknown included, falls to fill styles.
    return layerType == GXLayer::LT_POINT || layerType == GXLayer::LT_MULTIPOINT ? GXStyle::ST_POINT
           : layerType == GXLayer::LT_POLYLINE                                  ? GXStyle::ST_LINE
                                                                                 : GXStyle::ST_FILL;
}

void DemoHost::start()
{
    prepareSettings();
    // Libraries are loaded before the sample layers because loadSampleLayers looks up the
    // Topographic library. Without it, the layers get only the other-values category.
    const int libraries = VTStyleLibraryFile::loadFolder(VTStyleLibraryFile::defaultFolder());
    GXCMDPool::GetInstance()->RegisterTool(m_tool.get());
    const int layers = loadSampleLayers();
    // Plural forms come from %n, for example "2 style library(s), 2 sample layer(s)" before
    // translation.
    m_summary = QCoreApplication::translate("DemoHost", "%n style library(s)", nullptr, libraries) + QStringLiteral(", ")
                + QCoreApplication::translate("DemoHost", "%n sample layer(s)", nullptr, layers);
}

// The settings file lives beside the application so that a build folder is a
// self-contained demo; the shape-file dialog starts in the sample data.
void DemoHost::prepareSettings()
{
    VTApplication::setSettingsFilePath(appFolder() + QStringLiteral("/vtdemo.ini"));
    VTApplication::setThemeFolder(appFolder() + QStringLiteral("/theme"));
    QSettings settings(VTApplication::vtgisSettingsFilePath(), QSettings::IniFormat);
    if (!settings.contains(QStringLiteral("history/lastOpenFilePath")))
        settings.setValue(QStringLiteral("history/lastOpenFilePath"), appFolder() + QStringLiteral("/data"));
    if (!settings.contains(QStringLiteral("history/lastOpenTemplatePath")))
        settings.setValue(QStringLiteral("history/lastOpenTemplatePath"), appFolder() + QStringLiteral("/data"));
}

// Sample layers are drawn as a host with stored styling would draw them: by
// their CODE through the symbol library of the same name as the template's.
// The map starts with hydrography and buildings; the data folder's other
// shape files wait for the dataset dialog's open button.
int DemoHost::loadSampleLayers()
{
    const QDir data(appFolder() + QStringLiteral("/data"));
    const GXRefPtr<GXStyleDB> library = styleLibrary(QStringLiteral("Topographic"));
    int loaded = 0;
    for (const QString& fileName : {QStringLiteral("HydroLine.shp"), QStringLiteral("BuildingArea.shp")}) {
        const GXRefPtr<GXFeatureTable> table =
            VtOperateFeatureTable::openFeaturetable(GXString(data.filePath(fileName)), GXString());
        // Files that fail to open, and attribute-only tables, are skipped and do not count as
        // loaded.
        if (!table || table->GetTableType() == GXFeatureTable::TT_ATTRIBUTE)
            continue;
        GXRefPtr<GXFeatureLayer> layer(new GXFeatureLayer);
        layer->SetDatasource(table.get());
        // The catch-all category uses the layer's default style, so codes without a library symbol
        // still draw.
        GXRefPtr<GXMatchToSymbolsRender> render(new GXMatchToSymbolsRender(L"CODE"));
        render->SetIsShowOtherValue(true);
        render->AddCategory(GXCategorizedSymbolRender::OtherValuesLabel(), GXCategorizedSymbolRender::OtherValuesLabel(),
                            layer->GetDefaultStyle().get(), false, 0, 0);
        const int styleType = styleTypeOf(table->GetLayerType());
        const GXRefPtr<GXFeatureCursor> cursor = table->Search(nullptr).dynamicCast<GXFeatureCursor>();
        // Scans every feature once. Each distinct trimmed CODE that has a library symbol of the
        // layer's style type gets one category, and GetCategoryRenderItem stops a repeated code
        // from being added twice.
        while (library && cursor) {
            const GXRefPtr<GXFeature> feature = cursor->NextFeature();
            if (!feature)
                break;
            GXVariant value;
            feature->GetValue(L"CODE", value);
            GXString code = value.ToString();
            code.trim();
            const GXRefPtr<GXStyle> style = library->FindStyle(styleType, code);
            if (style && !render->GetCategoryRenderItem(code))
                render->AddCategory(code, code, style->Clone().get(), false, 0, 0);
        }
        if (library)
            render->setSymbolDB(library->GetName());
        layer->SetSymbolRender(render.get());
        m_map->AddLayer(layer.get());
        ++loaded;
    }
    return loaded;
}

GXRefPtr<GXFeatureLayer> DemoHost::findLayer(const QString& name) const
{
    // The name comparison is exact and case-sensitive, and the first match wins.
    for (const GXRefPtr<GXLayer>& layer : m_map->GetLayers(true)) {
        const GXRefPtr<GXFeatureLayer> featureLayer = layer.dynamicCast<GXFeatureLayer>();
        if (featureLayer && featureLayer->GetLayerName().toQString() == name)
            return featureLayer;
    }
    return nullptr;
}
