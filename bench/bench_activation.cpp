// Mapping activation on large layers: the category rebuild against a bare
// walk of the same cursor, and a repeated activation that needs no rebuild.
// Prints medians; run with QT_QPA_PLATFORM=offscreen where there is no display.

#include "PanelAccess.h"
#include "VTSymbolicFeature.h"

#include "GXToolSymbolicMapping.h"
#include "VTMapCanvas.h"
#include "VTMapInfoProvider.h"
#include "VTObjects.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QStandardItem>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace VTObjects;

namespace {

// Number of distinct CODE values, and also the number of styles in the library built in main. Both
// use the names V0 to V4999, so every code on a layer has a style of the same name.
constexpr int kDistinct = 5000;

// Gives the panel the map and the canvas, which acts as the tool buddy. It keeps plain pointers,
// so both must outlive the provider.
class Provider : public VTMapInfoProvider
{
public:
    Provider(GXMap* map, VTMapCanvas* canvas) : m_map(map), m_canvas(canvas) {}
    GXMap* getMap() override { return m_map; }
    GXToolBuddy* getToolBuddy() override { return m_canvas; }

private:
    GXMap* m_map;
    VTMapCanvas* m_canvas;
};

/// A table-backed layer that counts its searches.
class CountingLayer : public GXFeatureLayer
{
public:
    // Counts every search, including those made through a const layer; that is why the counter is
    // mutable. The count shows whether a repeated activation touches the layer at all.
    GXRefPtr<GXCursor> Search(GXQueryFilter* filter) const override
    {
        ++searches;
        return GXFeatureLayer::Search(filter);
    }
    mutable int searches = 0;
};

// Feature i gets the code V(i % kDistinct). For example, 250,000 features carry each of the 5,000
// codes 50 times.
GXRefPtr<CountingLayer> makeLayer(int features)
{
    GXRefPtr<GXFields> fields(new GXFields);
    fields->AddField(new GXField(L"CODE", GXField::FT_STRING));
    GXRefPtr<GXFeatureTable> table(new GXFeatureTable(L"Big", GXFeatureTable::TT_SHAPE, 1, fields.get()));
    for (int i = 0; i < features; ++i) {
        GXRefPtr<GXFeature> feature(new GXFeature);
        feature->SetValue(L"CODE", GXString(QStringLiteral("V%1").arg(i % kDistinct)));
        table->AddFeature(feature.get());
    }
    GXRefPtr<CountingLayer> layer(new CountingLayer);
    layer->SetDatasource(table.get());
    return layer;
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is set only when the variable is unset, so a platform the caller chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The library's name matches the template's symbol database below, so the panel can find a
    // style for each code.
    GXRefPtr<GXStyleDB> library(new GXStyleDB(L"Symbols"));
    for (int i = 0; i < kDistinct; ++i)
        library->AddStyle(new GXStyle(GXStyle::ST_POINT, GXString(QStringLiteral("V%1").arg(i))));
    GXStyleSystem::instance.AddStyleDB(library.get());
    GXRefPtr<GXToolSymbolicMapping> tool(new GXToolSymbolicMapping);
    GXCMDPool::GetInstance()->RegisterTool(tool.get());

    GXRefPtr<GXMap> map(new GXMap);
    GXRefPtr<GXMapView> view(new GXMapView);
    view->SetMap(map.get());
    VTMapCanvas canvas;
    canvas.setMapView(view.get());
    Provider provider(map.get(), &canvas);

    VTControlSymbolicMapping panel(&provider, nullptr);
    PanelAccess access(&panel);
    access.addTemplate(QStringLiteral("Big"), QStringLiteral("/big.xml"),
                            TemplateInfo{QStringLiteral("Big"), QStringLiteral("Symbols")});
    // Makes one class, keyed by V1 and rendered by the CODE field over dataset "Big", which is the
    // name of the layer's table.
    VTSymbolicFeature record;
    record.code = QStringLiteral("V1");
    record.name = QStringLiteral("Class");
    record.datasetName = QStringLiteral("Big");
    record.renderField = QStringLiteral("CODE");
    record.type = 1;
    record.fields = {{QStringLiteral("CODE"), QString(), QStringLiteral("V1"), GXField::FT_STRING}};
    auto* item = new QStandardItem(featureItemText(record.code, record.name));
    setFeatureOf(item, record);
    access.model()->appendRow(item);
    const QModelIndex index = item->index();
    // Calls the slot by name through the meta-object, the way a double click on the row would.
    // Panel and caller share a thread, so the call runs at once and the timing covers its whole
    // work.
    const auto activate = [&] {
        QMetaObject::invokeMethod(&panel, "onTreeViewDoubleClicked", Q_ARG(QModelIndex, index));
    };

    std::printf("features  bare walk ms  rebuild ms  bare ns/feature  rebuild ns/feature  ratio  categories\n");
    for (const int features : {250000, 500000, 1000000}) {
        GXRefPtr<CountingLayer> layer = makeLayer(features);
        map->AddLayer(layer.get());
        // Searches with the layer's own filter and reads CODE from every feature: the walk that
        // the rebuild is set against. A count other than `features` means the cursor skipped or
        // repeated features.
        const double bare = medianMs(5, [&] {
            const GXRefPtr<GXFeatureCursor> cursor =
                layer->Search(layer->query_filter().get()).dynamicCast<GXFeatureCursor>();
            const GXString field(L"CODE");
            long long seen = 0;
            while (const GXRefPtr<GXFeature> feature = cursor->NextFeature()) {
                GXVariant value;
                feature->GetValue(field, value);
                seen += value.IsEmpty() ? 0 : 1;
            }
            if (seen != features)
                std::printf("unexpected walk\n");
        });
        // A fresh layer renderer forces a rebuild on every run.
        const double rebuild = medianMs(5, activate, [&] { layer->SetSymbolRender(nullptr); });
        // Is null when the activation left a different renderer; the category column then prints
        // -1.
        const auto render = layer->GetRender().dynamicCast<GXMatchToSymbolsRender>();
        // Per-feature figures are ms × 1e6 / features. For example, 300 ms over 250,000 features
        // gives 1,200 ns.
        std::printf("%8d  %11.1f  %10.1f  %15.1f  %18.1f  %5.2f  %10d\n", features, bare, rebuild,
                    bare * 1e6 / features, rebuild * 1e6 / features, rebuild / bare,
                    render ? render->GetCategoryCount() : -1);

        // Only the largest layer is measured here. The renderer from the last rebuild run stays in
        // place, so this should need no rebuild; the change in the search count shows whether any
        // was done.
        if (features == 1000000) {
            const int searchesBefore = layer->searches;
            const double repeat = medianMs(201, activate);
            std::printf("repeated activation without rebuild on %d features: %.3f ms median, %d layer searches "
                        "(against %.1f ms for one bare walk)\n",
                        features, repeat, layer->searches - searchesBefore, bare);
        }
        // Removing the layer leaves the next size's layer as the only one on the map.
        map->RemoveLayer(layer.get());
    }
    // Undoes the global registrations made at the start.
    GXCMDPool::GetInstance()->RemoveAllTools();
    GXStyleSystem::instance.RemoveAllStyleDBs();
    return 0;
}
