/*
 * Implements the host fixture over the reference host, a TestHost whose map, canvas and tool the
 * fixture reads directly. addDatasetLayer and setCategorizedRenderer prepare the map before a test
 * drives the panel. layerNames, currentLayerName, renderer, fieldNames, toolValues and toolActive
 * then read back what the panel did to that map. Symbol libraries go into the process-wide
 * GXStyleSystem, so the destructor empties it. makeHostFixture hands this fixture to every test
 * executable that is not built for QGIS.
 */
#include "HostFixture.h"

#include "GXToolSymbolicMapping.h"
#include "TestSupport.h"
#include "VTObjects.h"
#include "VTReferenceMapCanvas.h"

#include <QCoreApplication>

using namespace VTObjects;

namespace hosttest {

namespace {

class ReferenceHostFixture : public HostFixture
{
public:
    // Members are built in declaration order, so the template folder and host environment exist
    // before m_host is default-constructed, and m_host is destroyed before them.
    ReferenceHostFixture() : m_folder(new testsupport::TemplateFolder), m_env(new testsupport::HostEnvironment) {}
    // addLibrary registers style DBs in the global GXStyleSystem instance, not in the fixture.
    // Removing all of them keeps one test's libraries out of the next test.
    ~ReferenceHostFixture() override { GXStyleSystem::instance.RemoveAllStyleDBs(); }

    QString name() const override { return QStringLiteral("reference"); }
    VTMapInfoProvider* provider() override { return &m_host; }
    VTMapCanvas* canvas() override { return m_host.m_canvas.get(); }
    QString templateFolder() override { return testsupport::TemplateFolder::path(); }
    // The reference host matches dataset names exactly, so "RIVERS" and "Rivers" are two datasets.
    // The activation test branches on this flag.
    bool findsDatasetsIgnoringCase() const override { return false; }

    void addLibrary(const QString& name, const QList<SymbolDef>& symbols) override
    {
        // Each library becomes one style DB named `name`. Every SymbolDef's styleType is cast
        // straight to GXStyle::StyleType, and its colour is passed as a packed RGBA value.
        const GXRefPtr<GXStyleDB> db = testsupport::addStyleDb(name);
        for (const SymbolDef& symbol : symbols)
            testsupport::addStyle(db.get(), static_cast<GXStyle::StyleType>(symbol.styleType), symbol.name,
                                  symbol.color.rgba());
    }

    // The table is named after the dataset and the layer after layerName, so tests can tell a
    // lookup by dataset from a lookup by display name. Each code becomes one feature with only
    // CODE set; NAME stays unset. Codes such as " 2102 " are stored exactly as given.
    void addDatasetLayer(const QString& dataset, const QString& layerName, int layerType,
                         const QStringList& codes) override
    {
        GXRefPtr<GXFields> fields(new GXFields);
        fields->AddField(new GXField(L"CODE", GXField::FT_STRING));
        fields->AddField(new GXField(L"NAME", GXField::FT_STRING));
        GXRefPtr<GXFeatureTable> table(new GXFeatureTable(dataset, GXFeatureTable::TT_SHAPE, layerType, fields.get()));
        for (const QString& code : codes) {
            GXRefPtr<GXFeature> feature(new GXFeature);
            feature->SetValue(L"CODE", GXVariant(GXString(code)));
            table->AddFeature(feature.get());
        }
        GXRefPtr<GXFeatureLayer> layer(new GXFeatureLayer);
        layer->SetLayerName(layerName);
        layer->SetDatasource(table.get());
        m_host.m_map->AddLayer(layer.get());
    }

    void setCategorizedRenderer(const QString& layerName, const QString& field, const QString& value) override
    {
        // One category whose value and label are both `value`, drawn with the layer's default
        // style. The layer must already exist under layerName.
        GXRefPtr<GXMatchToSymbolsRender> render(new GXMatchToSymbolsRender(field));
        const GXRefPtr<GXFeatureLayer> layer = layerNamed(layerName);
        render->AddCategory(value, value, layer->GetDefaultStyle().get(), false, 0, 0);
        layer->SetSymbolRender(render.get());
    }

    QStringList layerNames() override
    {
        QStringList names;
        // Names come in the order GetLayers(true) returns them. Tests compare this list exactly,
        // e.g. {"Upper", "Lower"} after adding Lower and then Upper.
        for (const GXRefPtr<GXLayer>& layer : m_host.m_map->GetLayers(true))
            names << layer->GetLayerName().toQString();
        return names;
    }

    QString currentLayerName() override
    {
        const GXRefPtr<GXLayer> current = m_host.m_map->GetCurrentLayer();
        // Returns an empty string when the map has no current layer.
        return current ? current->GetLayerName().toQString() : QString();
    }

    RendererView renderer(const QString& layerName) override
    {
        RendererView view;
        const GXRefPtr<GXFeatureLayer> layer = layerNamed(layerName);
        // A missing layer, or a renderer that is not a GXCategorizedSymbolRender, leaves the view
        // at its defaults with categorized false. Otherwise the field comes from the renderer's
        // expression, and the values are listed in category index order.
        const GXRefPtr<GXCategorizedSymbolRender> render =
            layer ? layer->GetRender().dynamicCast<GXCategorizedSymbolRender>() : nullptr;
        if (!render)
            return view;
        view.categorized = true;
        view.field = render->GetExpression().toQString();
        for (int i = 0; i < render->GetCategoryCount(); ++i)
            view.values << render->GetCategory(i)->GetValue().toQString();
        return view;
    }

    QStringList fieldNames(const QString& layerName) override
    {
        QStringList names;
        const GXRefPtr<GXFeatureLayer> layer = layerNamed(layerName);
        const GXRefPtr<GXFields> fields = layer ? layer->GetFields() : nullptr;
        // Gives an empty list when the layer is missing or has no field set.
        for (int i = 0; fields && i < fields->GetFieldCount(); ++i)
            names << fields->GetField(i)->GetName().toQString();
        return names;
    }

    QMap<QString, QString> toolValues() override
    {
        QMap<QString, QString> values;
        // The tool's attribute pairs are copied into a QMap, which orders them by key whatever
        // order the tool keeps.
        for (const auto& [name, value] : m_host.m_tool->GetAttributeValues())
            values.insert(name.toQString(), value.toQString());
        return values;
    }

    // Pointer identity: the tool counts as active only while the canvas's current map tool is the
    // host's own tool object.
    bool toolActive() override { return m_host.m_canvas->getMapTool() == m_host.m_tool.get(); }

private:
    GXRefPtr<GXFeatureLayer> layerNamed(const QString& name)
    {
        // Returns on the first exact display-name match. If that layer is not a feature layer,
        // dynamicCast yields null and the search stops there instead of looking further.
        for (const GXRefPtr<GXLayer>& layer : m_host.m_map->GetLayers(true)) {
            if (layer->GetLayerName().toQString() == name)
                return layer.dynamicCast<GXFeatureLayer>();
        }
        return nullptr;
    }

    std::unique_ptr<testsupport::TemplateFolder> m_folder;
    std::unique_ptr<testsupport::HostEnvironment> m_env;
    testsupport::TestHost m_host;
};

} // namespace

// The factory tests call when they are not compiled for QGIS.
std::unique_ptr<HostFixture> makeHostFixture() { return std::make_unique<ReferenceHostFixture>(); }

} // namespace hosttest
