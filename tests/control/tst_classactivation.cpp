// A class's activation on the reference host's map, without a panel: the
// view's part (the symbol the user saw, the cursor's picture) is lent as the
// panel lends it.

#include "TestSupport.h"
#include "VTClassActivation.h"
#include "VTSymbolicFeature.h"

#include <QTest>

using namespace VTObjects;
using testsupport::addStyle;
using testsupport::addStyleDb;

namespace {

/// The test host, telling which scratch layers it heard of and with a canvas
/// it can withhold.
class Host : public testsupport::TestHost
{
public:
    // Withholding the tool buddy is how the canvas row makes readMap report that the host has no
    // map canvas.
    GXToolBuddy* getToolBuddy() override { return noCanvas ? nullptr : testsupport::TestHost::getToolBuddy(); }
    void scratchLayerAdded(const QString& classText, const QString& datasetName, int layerType,
                           GXFeatureLayer* layer) override
    {
        // Records each scratch layer as class text, dataset, layer type and layer name, e.g.
        // "P1[Pole] Poles 1 Poles".
        scratch << QStringLiteral("%1 %2 %3 %4")
                       .arg(classText, datasetName)
                       .arg(layerType)
                       .arg(layer ? layer->GetLayerName().toQString() : QString());
    }
    bool noCanvas = false;
    QStringList scratch;
};

/// A table-backed layer of dataset tableName with a text field CODE; it can
/// refuse new features, or fail to search.
class TableLayer : public GXFeatureLayer
{
public:
    // Each code becomes one feature, duplicates included, so {R1, R2, R1, R9} gives four features
    // in the table.
    TableLayer(const QString& tableName, int type, const QList<GXVariant>& codes)
    {
        GXRefPtr<GXFields> fields(new GXFields);
        fields->AddField(new GXField(L"CODE", GXField::FT_STRING));
        SetDatasource(new GXFeatureTable(tableName, GXFeatureTable::TT_SHAPE, type, fields.get()));
        for (const GXVariant& code : codes) {
            GXRefPtr<GXFeature> feature(new GXFeature);
            feature->SetValue(L"CODE", code);
            GetDatasource()->AddFeature(feature.get());
        }
    }
    bool CanAddFeatures(GXString& reason) const override
    {
        // The reason is set before the check, so it carries meaning only when false is returned;
        // when locked, the refusal quotes "its store is locked".
        reason = GXString(L"its store is locked");
        return !locked && GXFeatureLayer::CanAddFeatures(reason);
    }
    GXRefPtr<GXCursor> Search(GXQueryFilter* filter) const override
    {
        // An empty cursor stands for a search that yields nothing to read, which activation
        // reports as a failure to search.
        return unsearchable ? GXRefPtr<GXCursor>(new GXCursor) : GXFeatureLayer::Search(filter);
    }
    bool locked = false;
    bool unsearchable = false;
};

VTSymbolicFeature record(const QString& code, const QString& name, const QString& dataset, int type)
{
    VTSymbolicFeature feature;
    feature.code = code;
    feature.name = name;
    feature.datasetName = dataset;
    feature.renderField = QStringLiteral("CODE");
    feature.type = type;
    // The one field, CODE, carries the code as its value, so the tool receives CODE = code.
    feature.fields = {{QStringLiteral("CODE"), QStringLiteral("Code"), code, GXField::FT_STRING}};
    return feature;
}

QStringList categoryValues(const GXRefPtr<GXLayer>& layer)
{
    QStringList values;
    const GXRefPtr<GXFeatureLayer> featureLayer = layer.dynamicCast<GXFeatureLayer>();
    // A layer without a match-to-symbols renderer gives an empty list, and so does a non-feature
    // layer.
    const auto render = featureLayer ? featureLayer->GetRender().dynamicCast<GXMatchToSymbolsRender>() : nullptr;
    for (int i = 0; render && i < render->GetCategoryCount(); ++i)
        values << render->GetCategory(i)->GetValue().toQString();
    return values;
}

QMap<QString, QString> toolValues(const GXToolSymbolicMapping& tool)
{
    QMap<QString, QString> values;
    for (const auto& [name, value] : tool.GetAttributeValues())
        values.insert(name.toQString(), value.toQString());
    return values;
}

} // namespace

class tst_ClassActivation : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The environment is made before the host and, in cleanup, released after it.
        m_env = std::make_unique<testsupport::HostEnvironment>();
        m_host = std::make_unique<Host>();
        m_library = addStyleDb(QStringLiteral("Symbols"));
        m_ownSymbol = new GXStyle(GXStyle::ST_POINT, GXString(L"own"));
        // Cursor ratios are cleared so each test sees only the cursor pictures its own activation
        // asked for.
        m_ratios.clear();
    }
    void cleanup()
    {
        // Released in reverse order of creation.
        m_library.reset();
        m_host.reset();
        m_env.reset();
    }

    void aClassWithoutALayerGetsAScratchLayerReadyToCapture()
    {
        VTSymbolicFeature pole = record("P1", "Pole", "Poles", 1);
        pole.fields << VTSymbolicField{"HEIGHT", "Height", "12", GXField::FT_DOUBLE};

        const VTClassActivation::Outcome outcome = activate(pole);
        QVERIFY2(outcome.done(), qPrintable(outcome.reason));
        // No layer of dataset Poles exists, so activation adds one scratch layer and tells the
        // host once.
        const std::vector<GXRefPtr<GXLayer>> layers = m_host->m_map->GetLayers(true);
        QCOMPARE(layers.size(), std::size_t(1));
        const GXRefPtr<GXFeatureLayer> layer = layers.front().dynamicCast<GXMemoryFeatureLayer>();
        QVERIFY(layer);
        QCOMPARE(layer->GetLayerName().toQString(), QString("Poles"));
        QCOMPARE(layer->GetLayerType(), 1);
        QCOMPARE(layer->GetSpatialReference().get(), m_host->m_map->GetSpatialReference().get());
        // The layer has CODE and HEIGHT, taken from the class's two fields.
        QCOMPARE(layer->GetFields()->GetFieldCount(), 2);
        QCOMPARE(m_host->scratch, QStringList{"P1[Pole] Poles 1 Poles"});
        QCOMPARE(m_host->m_map->GetCurrentLayer().get(), layers.front().get());
        // No feature has a value yet: the class's own symbol, as the user
        // saw it, is what the renderer has beside the catch-all.
        QCOMPARE(categoryValues(layer), (QStringList{"<all other values>", "P1"}));
        const auto render = layer->GetRender().dynamicCast<GXMatchToSymbolsRender>();
        QCOMPARE(render->GetCategoryRenderItem(L"P1")->GetStyle().get(), m_ownSymbol.get());
        QCOMPARE(render->getSymbolDB().toQString(), QString("Symbols"));

        // HEIGHT's value reaches the tool as text, though its field is a double.
        QCOMPARE(toolValues(*m_host->m_tool), (QMap<QString, QString>{{"CODE", "P1"}, {"HEIGHT", "12"}}));
        QCOMPARE(m_host->m_canvas->getMapTool(), static_cast<GXTool*>(m_host->m_tool.get()));
        // The cursor picture was asked for once, at the canvas's own device pixel ratio.
        QCOMPARE(m_ratios, QList<qreal>{m_host->m_canvas->devicePixelRatioF()});
        // The 20 by 10 picture is scaled by that ratio.
        QCOMPARE(m_host->m_canvas->cursor().pixmap().size(), QSize(20, 10) * m_ratios.value(0));
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), 1);
    }

    void aLayerOfTheDatasetGetsTheLibrarysSymbolsOnceAndNoScratchLayer()
    {
        GXRefPtr<TableLayer> layer(new TableLayer("Roads", 3, {L"R1", L"R2", L"R1", L"R9"}));
        m_host->m_map->AddLayer(layer.get());
        addStyle(m_library.get(), GXStyle::ST_LINE, "R1");
        addStyle(m_library.get(), GXStyle::ST_LINE, "R2");
        addStyle(m_library.get(), GXStyle::ST_POINT, "R9");
        VTSymbolicFeature road = record("R1", "Road", "Roads", 3);
        // Lower-case on purpose: the renderer's expression below is the layer's spelling, CODE.
        road.renderField = "code";

        QVERIFY(activate(road).done());
        QCOMPARE(m_host->m_map->GetLayers(true).size(), std::size_t(1));
        QVERIFY(m_host->scratch.isEmpty());
        QCOMPARE(m_host->m_map->GetCurrentLayer().get(), static_cast<GXLayer*>(layer.get()));
        const auto render = layer->GetRender().dynamicCast<GXMatchToSymbolsRender>();
        QVERIFY(render);
        QCOMPARE(render->GetExpression().toQString(), QString("CODE"));
        // A line class takes line symbols only; the layer's value wins over
        // the class's own symbol.
        QCOMPARE(categoryValues(layer), (QStringList{"<all other values>", "R1", "R2"}));
        QVERIFY(render->GetCategoryRenderItem(L"R1")->GetStyle().get() != m_ownSymbol.get());
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), 1);

        // Again: the values go to the tool once more, the map stays as it is.
        m_host->m_canvas->SetCurrentTool(nullptr);
        QVERIFY(activate(road).done());
        // The renderer object is the same one, not rebuilt.
        QCOMPARE(layer->GetRender().get(), static_cast<GXRender*>(render.get()));
        QCOMPARE(categoryValues(layer), (QStringList{"<all other values>", "R1", "R2"}));
        QCOMPARE(m_host->m_tool->GetAttributeValuesCount(), 2);
        QCOMPARE(m_host->m_canvas->getMapTool(), static_cast<GXTool*>(m_host->m_tool.get()));
        // The redraw count stays at 1: the second activation asks for no redraw.
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), 1);
    }

    void withoutTheTemplatesLibraryOnlyTheCatchAllIsMadeAndTheLogSaysWhy_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("why");
        QTest::newRow("unknown library") << "Elsewhere" << "the host has no symbol library named \"Elsewhere\"";
        QTest::newRow("none named") << "" << "the open template names no symbol library";
    }
    void withoutTheTemplatesLibraryOnlyTheCatchAllIsMadeAndTheLogSaysWhy()
    {
        QFETCH(QString, library);
        QFETCH(QString, why);
        GXRefPtr<TableLayer> layer(new TableLayer("Roads", 3, {L"R1"}));
        m_host->m_map->AddLayer(layer.get());
        addStyle(m_library.get(), GXStyle::ST_LINE, "R1");
        // QTest fails the test if this exact warning is not logged, so the log text is checked
        // along with the renderer.
        QTest::ignoreMessage(QtWarningMsg, qPrintable("Layer \"Roads\" gets no symbols for \"R1[Road]\": " + why));

        // Without the class's own symbol and without the library's symbols the renderer has
        // nothing but the catch-all.
        const VTClassActivation::Outcome outcome = activate(record("R1", "Road", "Roads", 3), library, false);
        QVERIFY(outcome.done());
        QCOMPARE(categoryValues(layer), QStringList{"<all other values>"});
        // Even with no symbols the activation completes and hands the tool to the canvas.
        QCOMPARE(m_host->m_canvas->getMapTool(), static_cast<GXTool*>(m_host->m_tool.get()));
    }

    void anActivationThatEndsEarlySaysWhyAndWhetherTheUserMustHear_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("tellUser");
        QTest::addColumn<QString>("reason");
        // Only a locked layer and a missing render field are to be told to the user; the other
        // rows are refusals the user need not hear of.
        QTest::newRow("no dataset") << "dataset" << false
                                    << "the class has no dataset; associate one in the template manager";
        QTest::newRow("layer cannot take features")
            << "locked" << true << "layer \"Roads\" cannot take new features: its store is locked";
        QTest::newRow("layer lacks the render field")
            << "field" << true << "layer \"Roads\" has no field \"KIND\", the class's render field";
        QTest::newRow("no layer of that type")
            << "type" << false << "the host made no layer of layer type 9 for dataset \"Roads\"";
        QTest::newRow("layer cannot be searched")
            << "search" << false << "layer \"Roads\" could not be searched for the values of its render field \"CODE\"";
        QTest::newRow("no tool") << "tool" << false << "the host has no tool \"VTObjects::GXToolSymbolicMapping\"";
    }
    void anActivationThatEndsEarlySaysWhyAndWhetherTheUserMustHear()
    {
        QFETCH(QString, fault);
        QFETCH(bool, tellUser);
        QFETCH(QString, reason);
        GXRefPtr<TableLayer> layer(new TableLayer("Roads", 3, {L"R1"}));
        layer->locked = fault == "locked";
        layer->unsearchable = fault == "search";
        m_host->m_map->AddLayer(layer.get());
        // Type 9 matches no layer of Roads, and the test host makes none for it.
        VTSymbolicFeature road = record("R1", "Road", fault == "dataset" ? "" : "Roads", fault == "type" ? 9 : 3);
        if (fault == "field")
            road.renderField = "KIND";
        if (fault == "tool")
            GXCMDPool::GetInstance()->RemoveAllTools();
        // Kept so the current layer can be compared after a refusal.
        const GXRefPtr<GXLayer> before = m_host->m_map->GetCurrentLayer();

        const VTClassActivation::Outcome outcome = activate(road);
        QCOMPARE(outcome.kind, VTResult::Refused);
        QCOMPARE(outcome.tellUser, tellUser);
        QCOMPARE(outcome.reason, reason);
        // No row adds a layer, whether the refusal comes early or late.
        QCOMPARE(m_host->m_map->GetLayers(true).size(), std::size_t(1));
        // What the user must hear of is refused before anything changes.
        if (tellUser) {
            QVERIFY(!layer->GetRender());
            QCOMPARE(m_host->m_map->GetCurrentLayer().get(), before.get());
        }
        // In every row the tool has no values, the canvas has no tool, no cursor picture was drawn
        // and nothing was redrawn.
        QCOMPARE(m_host->m_tool->GetAttributeValuesCount(), 0);
        QCOMPARE(m_host->m_canvas->getMapTool(), nullptr);
        QVERIFY(m_ratios.isEmpty());
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), 0);
    }

    void aHostThatCannotMapGivesNoMapAndSaysWhy_data()
    {
        QTest::addColumn<QString>("lack");
        QTest::addColumn<QString>("reason");
        // A host with everything gives done with an empty reason.
        QTest::newRow("nothing") << "" << "";
        QTest::newRow("canvas") << "canvas" << "the host has no map canvas";
        // The reason includes the mode number the canvas reports.
        QTest::newRow("map mode") << "map mode" << "the map canvas is not in map mode (mode 0)";
        QTest::newRow("map") << "map" << "the map canvas shows no map";
    }
    void aHostThatCannotMapGivesNoMapAndSaysWhy()
    {
        QFETCH(QString, lack);
        QFETCH(QString, reason);
        const GXRefPtr<TableLayer> layer(new TableLayer("Roads", 3, {}));
        m_host->m_map->AddLayer(layer.get());
        m_host->noCanvas = lack == "canvas";
        if (lack == "map mode")
            m_host->m_canvas->setMode(VTMapCanvas::ModeLayout);
        if (lack == "map")
            m_host->m_view->SetMap(nullptr);

        // On refusal the map stays empty: no map, no layers, no spatial reference.
        VTClassActivation::Map map;
        const VTResult read = VTClassActivation::readMap(*m_host, map);
        QCOMPARE(read.reason, reason);
        QCOMPARE(read.done(), lack.isEmpty());
        QCOMPARE(map.map, lack.isEmpty() ? m_host->m_map.get() : nullptr);
        QCOMPARE(map.layers.size(), std::size_t(lack.isEmpty() ? 1 : 0));
        QCOMPARE(map.spatialReference.get(), lack.isEmpty() ? m_host->m_map->GetSpatialReference().get() : nullptr);
    }

private:
    VTClassActivation::Outcome activate(const VTSymbolicFeature& feature, const QString& library = "Symbols",
                                        bool ownSymbol = true)
    {
        // A host that cannot map ends the helper with a refusal not meant for the user, worded
        // apart from every reason the tests expect.
        VTClassActivation::Map map;
        if (!VTClassActivation::readMap(*m_host, map).done())
            return {VTResult::refused("the test host cannot map"), false};
        VTClassActivation::Looks looks;
        // Left unset when ownSymbol is false, so activation has no symbol of the class's own.
        if (ownSymbol)
            looks.ownSymbol = [this] { return m_ownSymbol; };
        // Records each device pixel ratio asked for and returns a 20 by 10 logical picture at that
        // ratio.
        looks.cursor = [this](qreal ratio) {
            m_ratios << ratio;
            QPixmap picture(QSize(20, 10) * ratio);
            picture.setDevicePixelRatio(ratio);
            return picture;
        };
        return VTClassActivation(*m_host, library, looks).activate(feature, map);
    }

    std::unique_ptr<testsupport::HostEnvironment> m_env;
    std::unique_ptr<Host> m_host;
    GXRefPtr<GXStyleDB> m_library;
    GXRefPtr<GXStyle> m_ownSymbol;
    // The ratios the cursor callback was called with, in order; empty when no cursor was drawn.
    QList<qreal> m_ratios;
};

QTEST_MAIN(tst_ClassActivation)
#include "tst_classactivation.moc"
