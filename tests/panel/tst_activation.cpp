/*
 * Drives the symbolic mapping panel's activation through its tree double-click slot and its style
 * buttons, then checks what each activation leaves on the host's map, layers, renderer, tool and
 * canvas. Each test starts in init with a fresh template folder, host environment, host and panel,
 * plus a style database named Symbols, and cleanup tears them down with the panel first. Classes
 * are tree items that carry a VTSymbolicFeature record. activate sets the current index and calls
 * the slot directly, so most tests do not depend on mouse timing. Small layer, renderer and buddy
 * subclasses let a test choose class names, searches, feature acceptance and what the host hands
 * out.
 */
#include "PanelAccess.h"
#include "TestSupport.h"
#include "VTStyleButton.h"
#include "VTSymbolicFeature.h"

#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace VTObjects;
using testsupport::addStyle;
using testsupport::addStyleDb;

namespace {

// Value and label of the catch-all category. Tests expect it at index 0 of a match renderer
// whenever one is made or rebuilt.
const GXString kOther(L"<all other values>");

/// A table-backed feature layer whose class name and search result a test chooses.
class TestLayer : public GXFeatureLayer
{
public:
    // Gives the layer a table datasource with a single string field CODE. The table name and layer
    // type that activation matches on come from the arguments, and the reported class name
    // defaults to the shape layer's.
    TestLayer(const QString& tableName, int type, const QString& className = "GXShapeFeatureLayer")
        : m_className(className)
    {
        GXRefPtr<GXFields> fields(new GXFields);
        fields->AddField(new GXField(L"CODE", GXField::FT_STRING));
        SetDatasource(new GXFeatureTable(tableName, GXFeatureTable::TT_SHAPE, type, fields.get()));
    }

    // Returning the chosen name decides whether activation treats this layer as a memory layer.
    // The target-layer test shows that this comparison ignores letter case.
    GXString GetClassNameStr() const override { return GXString(m_className); }
    // Counts every search so tests can see how often activation reads codes from the layer. With
    // plainCursor set it returns a bare GXCursor instead of the base search result, which the
    // unsearchable-layer test uses to end activation.
    GXRefPtr<GXCursor> Search(GXQueryFilter* filter) const override
    {
        ++searches;
        if (plainCursor)
            return GXRefPtr<GXCursor>(new GXCursor);
        return GXFeatureLayer::Search(filter);
    }

    bool plainCursor = false;
    // Mutable because Search is const. It is read directly by tests after activation.
    mutable int searches = 0;

private:
    QString m_className;
};

/// A layer whose store takes no new features.
class LockedLayer : public TestLayer
{
public:
    using TestLayer::TestLayer;
    // Always refuses and fills the reason. The refusal test expects this text after a colon in the
    // failure message.
    bool CanAddFeatures(GXString& reason) const override
    {
        reason = GXString(L"its store is locked");
        return false;
    }
};

/// A renderer that claims the match-to-symbols render type without being one.
class ImpostorRender : public GXFeatureRender
{
public:
    // Reports the match-to-symbols type but is a plain GXFeatureRender, so a dynamic cast to
    // GXMatchToSymbolsRender yields null.
    int GetRenderType() const override { return RT_MATCH_TO_SYMBOLS; }
};

/// A tool buddy that is not a map canvas.
class OtherBuddy : public GXToolBuddy
{
public:
    // With no map view and with tool and refresh calls that do nothing, this buddy gives the panel
    // nothing to draw on. The map canvas row of nothingHappensWithout expects no change when the
    // host returns it.
    GXMapView* GetMapView() override { return nullptr; }
    void SetCurrentTool(GXTool*) override {}
    void Refresh() override {}
};

/// The test host, with the canvas it hands out replaceable.
class Host : public testsupport::TestHost
{
public:
    // When replaceBuddy is set, the host returns buddy in place of its own canvas, and buddy may
    // be null. The canvas and map canvas rows of nothingHappensWithout use this.
    GXToolBuddy* getToolBuddy() override { return replaceBuddy ? buddy : testsupport::TestHost::getToolBuddy(); }
    bool replaceBuddy = false;
    GXToolBuddy* buddy = nullptr;
};

// Writes the feature straight into the layer's datasource, bypassing the panel. Tests pass
// non-string and empty variants here to check trimming and skipping.
void addFeature(GXFeatureLayer* layer, const GXVariant& code)
{
    GXRefPtr<GXFeature> feature(new GXFeature);
    feature->SetValue(L"CODE", code);
    layer->GetDatasource()->AddFeature(feature.get());
}

// Keeps the renderer's order, so a comparison checks both content and order of the categories.
QStringList categoryValues(const GXCategorizedSymbolRender* render)
{
    QStringList values;
    for (int i = 0; i < render->GetCategoryCount(); ++i)
        values << render->GetCategory(i)->GetValue().toQString();
    return values;
}

// Yields null when the layer is not a feature layer or its renderer is not a
// GXMatchToSymbolsRender, so a renderer that only claims the type also gives null here.
GXRefPtr<GXMatchToSymbolsRender> matchRender(const GXRefPtr<GXLayer>& layer)
{
    const GXRefPtr<GXFeatureLayer> featureLayer = layer.dynamicCast<GXFeatureLayer>();
    return featureLayer ? featureLayer->GetRender().dynamicCast<GXMatchToSymbolsRender>() : nullptr;
}

} // namespace

// Every slot below runs between init and cleanup with a fresh panel. The private helpers at the
// end build records, tree items and layers, and trigger activation.
class tst_Activation : public QObject
{
    Q_OBJECT

private slots:
    // The host is made before the panel because it is passed to it as the map info provider.
    // makePanel also opens the Roads template, whose library name is Symbols, which matches the
    // style database added next.
    void init()
    {
        m_folder = std::make_unique<testsupport::TemplateFolder>();
        m_env = std::make_unique<testsupport::HostEnvironment>();
        m_host = std::make_unique<Host>();
        makePanel(m_host.get());
        m_library = addStyleDb("Symbols");
    }
    // The panel goes first, before the library and host it was given, and the host goes before the
    // environment and folder made ahead of it.
    void cleanup()
    {
        m_panel.reset();
        m_library.reset();
        m_host.reset();
        m_env.reset();
        m_folder.reset();
    }

    // Uses real mouse input, so the tree's own doubleClicked signal reaches the panel rather than
    // a direct call.
    void firstActivationCreatesAddsMakesCurrentInstallsAndRedraws()
    {
        addStyle(m_library.get(), GXStyle::ST_POINT, "P1");
        // A group record has type 0 and no dataset. Only its child is activated.
        QStandardItem* group = add(nullptr, record("G", "Group", "", 0));
        VTSymbolicFeature pole = record("P1", "Pole", "Poles", 1);
        // Two fields, so the test can check that both become layer fields in record order and both
        // reach the tool as default values.
        pole.fields = {{"CODE", "Code", "P1", GXField::FT_STRING}, {"HEIGHT", "Height", "12", GXField::FT_DOUBLE}};
        QStandardItem* item = add(group, pole);

        m_panel->resize(300, 600);
        m_panel->show();
        // The view must be shown and laid out before visualRect gives a clickable point, and
        // expandAll makes the child row visible.
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        m_tree->expandAll();
        QSignalSpy spy(m_tree, SIGNAL(doubleClicked(QModelIndex)));
        // What a person's double click delivers: a click, then the double click.
        const QPoint at = m_tree->visualRect(item->index()).center();
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The click before the double click makes the class current, and the spy proves exactly
        // one double click was seen.
        QCOMPARE(m_tree->currentIndex(), item->index());
        QCOMPARE(spy.count(), 1);

        // The map starts empty, so the one layer found must have been made by activation.
        const std::vector<GXRefPtr<GXLayer>> layers = map()->GetLayers(true);
        QCOMPARE(layers.size(), std::size_t(1));
        const GXRefPtr<GXMemoryFeatureLayer> layer = layers.front().dynamicCast<GXMemoryFeatureLayer>();
        QVERIFY(layer);
        QCOMPARE(layer->GetClassNameStr().toQString(), QString("GXMemoryFeatureLayer"));
        QCOMPARE(layer->GetLayerName().toQString(), QString("Poles"));
        QCOMPARE(layer->GetLayerType(), 1);
        // The new layer shares the map's spatial reference object rather than holding its own.
        QCOMPARE(layer->GetSpatialReference().get(), map()->GetSpatialReference().get());
        const GXRefPtr<GXFields> fields = layer->GetFields();
        QCOMPARE(fields->GetFieldCount(), 2);
        QCOMPARE(fields->GetField(0)->GetName().toQString(), QString("CODE"));
        QCOMPARE(fields->GetField(0)->GetAliasName().toQString(), QString("Code"));
        QCOMPARE(fields->GetField(0)->GetFieldType(), int(GXField::FT_STRING));
        QCOMPARE(fields->GetField(1)->GetName().toQString(), QString("HEIGHT"));
        QCOMPARE(fields->GetField(1)->GetAliasName().toQString(), QString("Height"));
        QCOMPARE(fields->GetField(1)->GetFieldType(), int(GXField::FT_DOUBLE));
        QCOMPARE(map()->GetCurrentLayer().get(), layers.front().get());

        const GXRefPtr<GXMatchToSymbolsRender> render = matchRender(layers.front());
        QVERIFY(render);
        QCOMPARE(render->GetExpression().toQString(), QString("CODE"));
        QVERIFY(render->GetIsShowOtherValue());
        QCOMPARE(render->getSymbolDB().toQString(), QString("Symbols"));
        // The new layer has no features, so the P1 category can only come from the activated
        // class's own code.
        QCOMPARE(categoryValues(render.get()), (QStringList{"<all other values>", "P1"}));
        const GXRefPtr<GXCategoryRenderItem> other = render->GetCategory(0);
        QCOMPARE(other->GetLabel(), kOther);
        // The catch-all draws with the layer's default style and has no lock or scale limits.
        QCOMPARE(other->GetStyle().get(), layer->GetDefaultStyle().get());
        QVERIFY(!other->IsLocked() && other->GetMinScale() == 0 && other->GetMaxScale() == 0);
        // Palette buttons are named by the class code followed by its name, here P1 and Pole.
        auto* button = m_area->findChild<VTStyleButton*>("P1Pole");
        QVERIFY(button);
        const GXRefPtr<GXCategoryRenderItem> own = render->GetCategory(1);
        QCOMPARE(own->GetLabel().toQString(), QString("P1"));
        // The class's category shares the style object of its palette button.
        QCOMPARE(own->GetStyle().get(), button->style().get());
        QVERIFY(!own->IsLocked() && own->GetMinScale() == 0 && own->GetMaxScale() == 0);

        QCOMPARE(m_host->m_canvas->getMapTool(), static_cast<GXTool*>(m_host->m_tool.get()));
        // A count of 1 means the tool was handed the record's values once. They are keyed by field
        // name and held as text.
        QCOMPARE(m_host->m_tool->GetAttributeValuesCount(), 1);
        QCOMPARE(m_host->m_tool->GetAttributeValues(),
                 (GXAttributeValues{{GXString(L"CODE"), GXString(L"P1")}, {GXString(L"HEIGHT"), GXString(L"12")}}));
        const QCursor cursor = m_host->m_canvas->cursor();
        const QFontMetrics metrics(item->font());
        // The cursor pixmap holds the two lines, code and name. For example, a widest advance of
        // 30 and a line height of 15 give 2*(30+5) by 2*(2*15+5), which is 70 by 70, with the hot
        // spot at 35,35.
        const QSize expected(2 * (qMax(metrics.horizontalAdvance("P1"), metrics.horizontalAdvance("Pole")) + 5),
                             2 * (2 * metrics.height() + 5));
        QCOMPARE(cursor.pixmap().size(), expected);
        QCOMPARE(cursor.hotSpot(), QPoint(expected.width() / 2, expected.height() / 2));
        // Making the layer, its renderer and its category together asks for exactly one redraw.
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), 1);
    }

    // A second activation of the same class finds its layer and renderer ready. Only the tool's
    // values and the tool itself are applied again, and no further redraw is asked.
    void repeatHandsValuesAgainButChangesNothingAndDoesNotRedraw()
    {
        addStyle(m_library.get(), GXStyle::ST_LINE, "R1");
        QStandardItem* item = add(nullptr, record("R1", "Road", "Roads", 3));
        activate(item);
        const GXRefPtr<GXMatchToSymbolsRender> render = matchRender(map()->GetLayers(true).front());
        const QStringList categories = categoryValues(render.get());
        QCOMPARE(categories, (QStringList{"<all other values>", "R1"}));
        // Switching the tool off and resetting the cursor to an arrow lets the test see that the
        // repeat puts both back.
        m_host->m_canvas->SetCurrentTool(nullptr);
        m_host->m_canvas->setCursor(Qt::ArrowCursor);

        activate(item);
        QCOMPARE(map()->GetLayers(true).size(), std::size_t(1));
        QCOMPARE(matchRender(map()->GetLayers(true).front()).get(), render.get());
        QCOMPARE(categoryValues(render.get()), categories);
        // The count rises to 2 because values are handed on every activation, even when nothing
        // else changes.
        QCOMPARE(m_host->m_tool->GetAttributeValuesCount(), 2);
        QCOMPARE(m_host->m_canvas->getMapTool(), static_cast<GXTool*>(m_host->m_tool.get()));
        QCOMPARE(m_host->m_canvas->cursor().shape(), Qt::BitmapCursor);
        // The count is still 1, from the first activation only.
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), 1);
    }

    // The search count stays at 1 over three activations while values are handed each time. Here
    // the layer's codes are read only on the first activation of the class.
    void repeatedActivationDoesNotSearchTheLayer()
    {
        // Table name Roads and type 3 match the record's dataset and type, so this layer is used
        // instead of a new one.
        GXRefPtr<TestLayer> layer(new TestLayer("Roads", 3));
        addFeature(layer.get(), L"R1");
        map()->AddLayer(layer.get());
        addStyle(m_library.get(), GXStyle::ST_LINE, "R1");
        QStandardItem* item = add(nullptr, record("R1", "Road", "Roads", 3));
        activate(item);
        QCOMPARE(layer->searches, 1);
        activate(item);
        activate(item);
        QCOMPARE(layer->searches, 1);
        QCOMPARE(m_host->m_tool->GetAttributeValuesCount(), 3);
    }

    // The dataset name alone does not pick a layer. Water of type 3 and Water of type 4 each get
    // their own, and activating the line class again reuses its layer and makes it current.
    void twoLayerTypesOfOneDatasetGiveTwoLayers()
    {
        activate(add(nullptr, record("L", "Line", "Water", 3)));
        activate(add(nullptr, record("A", "Area", "Water", 4)));
        activate(add(nullptr, record("L", "Line", "Water", 3)));
        const std::vector<GXRefPtr<GXLayer>> layers = map()->GetLayers(true);
        QCOMPARE(layers.size(), std::size_t(2));
        // The map gives the later layer, the area's, on top.
        QCOMPARE(layers.at(0).dynamicCast<GXFeatureLayer>()->GetLayerType(), 4);
        QCOMPARE(layers.at(1).dynamicCast<GXFeatureLayer>()->GetLayerType(), 3);
        // The last activation made the type 3 layer, at index 1, current again.
        QCOMPARE(map()->GetCurrentLayer().get(), layers.at(1).get());
    }

    // Ordinary layers match by table name, and memory layers, whose class name is compared in any
    // case, match by layer name. The names themselves are case-sensitive, and the layer type must
    // also be equal.
    void targetLayerIsMatchedByTableOrMemoryLayerName_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QString>("layerName");
        QTest::addColumn<int>("layerType");
        QTest::addColumn<QString>("datasetName");
        QTest::addColumn<bool>("used");
        QTest::newRow("table name") << "GXShapeFeatureLayer" << "Roads" << "Main roads" << 3 << "Roads" << true;
        QTest::newRow("not the layer name") << "GXShapeFeatureLayer" << "Roads" << "Main roads" << 3 << "Main roads" << false;
        QTest::newRow("table name case") << "GXShapeFeatureLayer" << "Roads" << "Main roads" << 3 << "roads" << false;
        QTest::newRow("other type") << "GXShapeFeatureLayer" << "Roads" << "Main roads" << 4 << "Roads" << false;
        QTest::newRow("memory layer name") << "GXMemoryFeatureLayer" << "Rivers" << "Water" << 3 << "Water" << true;
        QTest::newRow("memory class any case") << "gxmemoryFEATURElayer" << "Rivers" << "Water" << 3 << "Water" << true;
        QTest::newRow("not the memory table") << "GXMemoryFeatureLayer" << "Rivers" << "Water" << 3 << "Rivers" << false;
        QTest::newRow("memory name case") << "GXMemoryFeatureLayer" << "Rivers" << "Water" << 3 << "water" << false;
    }
    // A plain GXLayer carrying the dataset name is added first. It is not a feature layer, so it
    // is never chosen, and a failed match makes a third layer.
    void targetLayerIsMatchedByTableOrMemoryLayerName()
    {
        QFETCH(QString, className);
        QFETCH(QString, tableName);
        QFETCH(QString, layerName);
        QFETCH(int, layerType);
        QFETCH(QString, datasetName);
        QFETCH(bool, used);
        GXRefPtr<GXLayer> raster(new GXLayer);
        raster->SetLayerName(datasetName);
        map()->AddLayer(raster.get());
        GXRefPtr<TestLayer> layer(new TestLayer(tableName, layerType, className));
        layer->SetLayerName(layerName);
        map()->AddLayer(layer.get());

        activate(add(nullptr, record("C", "Class", datasetName, 3)));
        const std::vector<GXRefPtr<GXLayer>> layers = map()->GetLayers(true);
        // Two layers mean the test layer was used. Three mean a new one was made.
        QCOMPARE(layers.size(), std::size_t(used ? 2 : 3));
        // A layer made for the class goes on top.
        QCOMPARE(map()->GetCurrentLayer().get(), used ? static_cast<GXLayer*>(layer.get()) : layers.front().get());
        // A layer made for the class is named after its dataset.
        if (!used)
            QCOMPARE(layers.front()->GetLayerName().toQString(), datasetName);
    }

    // The existing renderer is keyed on KIND, not the class's CODE, so its categories are rebuilt.
    // The catch-all comes first, then codes from the layer's features in first-seen order, so R1,
    // R2, R1 gives R1, R2. The expression stays KIND and the library becomes Symbols. The class's
    // own code X gets no category, and no style named X was added.
    void rendererOnAnotherFieldLosesItsCategoriesButKeepsItsExpression()
    {
        const GXRefPtr<GXFeatureLayer> layer = memoryLayer("Roads", 3, {L"R1", L"R2", L"R1"});
        GXRefPtr<GXMatchToSymbolsRender> render(new GXMatchToSymbolsRender(L"KIND"));
        render->AddCategory(L"highway", L"highway", nullptr, false, 0, 0);
        render->setSymbolDB(L"Old");
        layer->SetSymbolRender(render.get());
        map()->SetCurrentLayer(layer.get());
        addStyle(m_library.get(), GXStyle::ST_LINE, "R1");
        addStyle(m_library.get(), GXStyle::ST_LINE, "R2");

        activate(add(nullptr, record("X", "Other", "Roads", 3)));
        QCOMPARE(matchRender(layer).get(), render.get());
        QCOMPARE(render->GetExpression().toQString(), QString("KIND"));
        QCOMPARE(render->getSymbolDB().toQString(), QString("Symbols"));
        QVERIFY(render->GetIsShowOtherValue());
        QCOMPARE(categoryValues(render.get()), (QStringList{"<all other values>", "R1", "R2"}));
        // Rebuilding the categories asks for one redraw.
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), 1);
    }

    // The expression "code" differs from the class's CODE only in case, so the renderer counts as
    // already on the class's field. Its categories stay, including R9, which is absent from the
    // layer. R1 already has a category and the layer is already current, so nothing changes and no
    // redraw is asked, though the tool still gets its values.
    void renderFieldDifferingOnlyInCaseKeepsTheCategories()
    {
        const GXRefPtr<GXFeatureLayer> layer = memoryLayer("Roads", 3, {L"R1"});
        GXRefPtr<GXMatchToSymbolsRender> render(new GXMatchToSymbolsRender(L"code"));
        render->AddCategory(L"R9", L"kept", nullptr, false, 0, 0);
        render->AddCategory(L"R1", L"R1", nullptr, false, 0, 0);
        layer->SetSymbolRender(render.get());
        map()->SetCurrentLayer(layer.get());
        addStyle(m_library.get(), GXStyle::ST_LINE, "R1");

        activate(add(nullptr, record("R1", "Road", "Roads", 3)));
        QCOMPARE(categoryValues(render.get()), (QStringList{"R9", "R1"}));
        QCOMPARE(render->GetExpression().toQString(), QString("code"));
        QVERIFY(render->GetIsShowOtherValue());
        QCOMPARE(m_host->m_tool->GetAttributeValuesCount(), 1);
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), 0);
    }

    // Each row sets up exactly one of the changes activation can make, or none, to show that each
    // one alone asks for a single redraw.
    void eachChangeAloneAsksForOneRedraw_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("redraws");
        QTest::newRow("layer made current") << "current" << 1;
        QTest::newRow("code category added") << "category" << 1;
        QTest::newRow("other renderer replaced") << "renderer" << 1;
        QTest::newRow("nothing") << "nothing" << 0;
    }
    // In the current row a different layer starts current. In the category row the renderer lacks
    // R1. In the renderer row the layer has a simple renderer instead.
    void eachChangeAloneAsksForOneRedraw()
    {
        QFETCH(QString, change);
        QFETCH(int, redraws);
        const GXRefPtr<GXFeatureLayer> other = memoryLayer("Other", 3, {});
        const GXRefPtr<GXFeatureLayer> layer = memoryLayer("Roads", 3, {});
        GXRefPtr<GXMatchToSymbolsRender> render(new GXMatchToSymbolsRender(L"CODE"));
        render->AddCategory(kOther, kOther, layer->GetDefaultStyle().get(), false, 0, 0);
        if (change != "category")
            render->AddCategory(L"R1", L"R1", nullptr, false, 0, 0);
        GXRefPtr<GXRender> simple(new GXSimpleRender(nullptr));
        layer->SetSymbolRender(change == "renderer" ? simple.get() : render.get());
        map()->SetCurrentLayer(change == "current" ? other.get() : layer.get());
        addStyle(m_library.get(), GXStyle::ST_LINE, "R1");

        activate(add(nullptr, record("R1", "Road", "Roads", 3)));
        QCOMPARE(map()->GetLayers(true).size(), std::size_t(2));
        QCOMPARE(map()->GetCurrentLayer().get(), static_cast<GXLayer*>(layer.get()));
        const GXRefPtr<GXMatchToSymbolsRender> shown = matchRender(layer);
        QVERIFY(shown);
        // The renderer object is replaced only in the renderer row. Otherwise the existing one is
        // kept.
        QCOMPARE(shown.get() == render.get(), change != "renderer");
        // The layer has no features, so R1 comes from the class's code in every row, including the
        // rebuilt renderer of the renderer row.
        QCOMPARE(categoryValues(shown.get()), (QStringList{"<all other values>", "R1"}));
        if (change == "category") {
            auto* button = m_area->findChild<VTStyleButton*>("R1Road");
            QVERIFY(button);
            // A category added for the class's code takes its palette button's style.
            QCOMPARE(shown->GetCategoryRenderItem(L"R1")->GetStyle().get(), button->style().get());
        }
        QCOMPARE(m_host->m_canvas->getMapTool(), static_cast<GXTool*>(m_host->m_tool.get()));
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), redraws);
    }

    // Checks how layer codes become categories: " R1 " is trimmed to R1 and merges with the later
    // R1, blank and null values are skipped, and the integer 7 becomes "7". R3 gets none because
    // its only library style is a fill style, while this layer and the R1, R2 and 7 styles are of
    // the line kind.
    void valuesAreTrimmedAndEmptyOnesSkipped()
    {
        const GXRefPtr<GXFeatureLayer> layer =
            memoryLayer("Roads", 3, {L" R1 ", L"R2", L"", L"   ", L"R1", L"R3", GXVariant(7), GXVariant()});
        map()->SetCurrentLayer(layer.get());
        const GXRefPtr<GXStyle> r1 = addStyle(m_library.get(), GXStyle::ST_LINE, "R1");
        addStyle(m_library.get(), GXStyle::ST_LINE, "R2");
        addStyle(m_library.get(), GXStyle::ST_LINE, "7");
        addStyle(m_library.get(), GXStyle::ST_FILL, "R3");
        // The style instance count is taken after the library styles exist, so the later
        // difference counts only what activation makes.
        const long styles = GXStyle::InstanceCount();

        activate(add(nullptr, record("X", "Other", "Roads", 3)));
        const GXRefPtr<GXMatchToSymbolsRender> render = matchRender(layer);
        QCOMPARE(categoryValues(render.get()), (QStringList{"<all other values>", "R1", "R2", "7"}));
        const GXRefPtr<GXCategoryRenderItem> first = render->GetCategory(1);
        QCOMPARE(first->GetLabel().toQString(), QString("R1"));
        // Categories hold copies of library styles, not the library objects, and the copies keep
        // their name and color.
        QVERIFY(first->GetStyle().get() != r1.get());
        QCOMPARE(first->GetStyle()->GetName().toQString(), QString("R1"));
        QCOMPARE(first->GetStyle()->GetColor(), r1->GetColor());
        QCOMPARE(GXStyle::InstanceCount(), styles + 3 + 1); // three copies and the layer's default style
    }

    // As the host's tool finds the fields of default values: the name as
    // given, else in another letter case; the renderer reads the layer's.
    void renderFieldIsTakenAsTheLayerSpellsIt()
    {
        // The class's render field "code" matches the layer's CODE ignoring case, and the
        // renderer's expression takes the layer's spelling. The class code R2 has no library
        // style, so only the feature's R1 gets a category.
        const GXRefPtr<GXFeatureLayer> layer = memoryLayer("Roads", 3, {L"R1"});
        addStyle(m_library.get(), GXStyle::ST_LINE, "R1");
        VTSymbolicFeature road = record("R2", "Road", "Roads", 3);
        road.renderField = "code";
        activate(add(nullptr, road));
        const GXRefPtr<GXMatchToSymbolsRender> render = matchRender(layer);
        QVERIFY(render);
        QCOMPARE(render->GetExpression().toQString(), QString("CODE"));
        QCOMPARE(categoryValues(render.get()), (QStringList{"<all other values>", "R1"}));
    }

    // One row has a layer whose store refuses new features. The other has a layer without the
    // class's render field, because the test layer's only field is CODE.
    void aLayerTheClassCannotUseIsRefusedBeforeAnyChange_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("renderField");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cannot take features") << true << "CODE"
                                              << "layer \"Roads\" cannot take new features: its store is locked";
        QTest::newRow("lacks the render field") << false << "KIND"
                                                << "layer \"Roads\" has no field \"KIND\", the class's render field";
    }

    // A refused class must leave the current layer, renderer and redraw count as they were, and
    // must switch off the tool that was on for another class.
    void aLayerTheClassCannotUseIsRefusedBeforeAnyChange()
    {
        QFETCH(bool, locked);
        QFETCH(QString, renderField);
        QFETCH(QString, reason);
        const GXRefPtr<GXFeatureLayer> layer(locked ? new LockedLayer("Roads", 3) : new TestLayer("Roads", 3));
        map()->AddLayer(layer.get());
        // The tool is on for another class, whose code must not go on.
        activate(add(nullptr, record("P1", "Pole", "Poles", 1)));
        const GXRefPtr<GXLayer> before = map()->GetCurrentLayer();
        QCOMPARE(m_host->m_canvas->getMapTool(), static_cast<GXTool*>(m_host->m_tool.get()));
        const int redraws = m_host->m_canvas->redrawRequestCount();

        VTSymbolicFeature road = record("R1", "Road", "Roads", 3);
        road.renderField = renderField;
        // The failure signal carries the failure kind, the item's text, the checked template's
        // path and the reason.
        QSignalSpy failed(m_panel.get(), &VTControlSymbolicMapping::failed);
        activate(add(nullptr, road));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).value<VTControlSymbolicMapping::Failure>(),
                 VTControlSymbolicMapping::Failure::ClassNotActivated);
        // The item text is the code followed by the name in brackets.
        QCOMPARE(failed.at(0).at(1).toString(), QString("R1[Road]"));
        QCOMPARE(failed.at(0).at(2).toString(), QString("/templates/roads.xml"));
        QCOMPARE(failed.at(0).at(3).toString(), reason);
        QCOMPARE(map()->GetCurrentLayer().get(), before.get());
        // No renderer was set on the layer before it was refused.
        QVERIFY(!layer->GetRender());
        // The tool left on by the earlier activation is switched off.
        QCOMPARE(m_host->m_canvas->getMapTool(), nullptr);
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), redraws);
    }

    // Values are keyed by comparing UTF-16 code units, and a name given twice keeps its later
    // value.
    void attributeValuesAreOrderedByCodeUnitsAndTheLaterFieldWins()
    {
        VTSymbolicFeature feature = record("C", "Class", "Set", 1);
        // "b" is given twice, with "1" and then "4", and "B" differs from it only in case.
        feature.fields = {{"b", "", "1", 4}, {"B", "", "2", 4}, {"a", "", "3", 4}, {"b", "", "4", 4},
                          {QString::fromUtf8("\xc3\xa9"), "", "5", 4}, {"ab", "", "6", 4}};
        activate(add(nullptr, feature));
        const GXAttributeValues& values = m_host->m_tool->GetAttributeValues();
        QStringList keys;
        QStringList texts;
        for (const auto& entry : values) {
            keys << entry.first.toQString();
            texts << entry.second.toQString();
        }
        // Code unit order puts "B" (0x42) before "a" (0x61), then "ab" and "b", with é (0xE9)
        // last. The later "b" wins with "4".
        QCOMPARE(keys, (QStringList{"B", "a", "ab", "b", QString::fromUtf8("\xc3\xa9")}));
        QCOMPARE(texts, (QStringList{"2", "3", "6", "4", "5"}));
        const GXRefPtr<GXFields> fields = map()->GetLayers(true).front().dynamicCast<GXFeatureLayer>()->GetFields();
        // The layer keeps all six fields, including the repeated "b", even though the tool's
        // values hold five entries.
        QCOMPARE(fields->GetFieldCount(), 6);
    }

    // With the command pool emptied, activation still makes the layer, makes it current and gives
    // it a renderer with only the catch-all. The class's own category, the tool, the cursor and
    // the redraw all fail to appear.
    void withoutTheToolActivationStopsAfterTheRenderer()
    {
        addStyle(m_library.get(), GXStyle::ST_POINT, "P1");
        QStandardItem* item = add(nullptr, record("P1", "Pole", "Poles", 1));
        m_tree->setCurrentIndex(item->index());
        // The button for P1 exists, so the missing P1 category is not explained by a missing
        // style.
        QVERIFY(m_area->findChild<VTStyleButton*>("P1Pole"));
        GXCMDPool::GetInstance()->RemoveAllTools();

        activate(item);
        QCOMPARE(map()->GetLayers(true).size(), std::size_t(1));
        QCOMPARE(map()->GetCurrentLayer().get(), map()->GetLayers(true).front().get());
        QCOMPARE(categoryValues(matchRender(map()->GetCurrentLayer()).get()), QStringList{"<all other values>"});
        QCOMPARE(m_host->m_tool->GetAttributeValuesCount(), 0);
        QCOMPARE(m_host->m_canvas->getMapTool(), nullptr);
        QCOMPARE(m_host->m_canvas->cursor().shape(), Qt::ArrowCursor);
        // No redraw is asked even though a layer was made and made current.
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), 0);
    }

    // Each row removes one thing activation needs, and in every row nothing may change.
    void nothingHappensWithout_data()
    {
        QTest::addColumn<QString>("lack");
        QTest::newRow("provider") << "provider";
        QTest::newRow("canvas") << "canvas";
        QTest::newRow("map canvas") << "map canvas";
        QTest::newRow("map mode") << "map mode";
        QTest::newRow("map view") << "map view";
        QTest::newRow("map") << "map";
        QTest::newRow("dataset") << "dataset";
        QTest::newRow("record") << "record";
        QTest::newRow("item") << "item";
        QTest::newRow("known layer type") << "known layer type";
    }
    // Each lack is set up before the slot runs: no provider, a null or foreign buddy, layout mode,
    // no map view, no map, an empty dataset name, no record, an index from another model, or a
    // layer type the panel does not know.
    void nothingHappensWithout()
    {
        QFETCH(QString, lack);
        OtherBuddy otherBuddy;
        if (lack == "provider")
            makePanel(nullptr);
        m_host->replaceBuddy = lack == "canvas" || lack == "map canvas";
        m_host->buddy = lack == "map canvas" ? &otherBuddy : nullptr;
        if (lack == "map mode")
            m_host->m_canvas->setMode(VTMapCanvas::ModeLayout);
        if (lack == "map view")
            m_host->m_canvas->setMapView(nullptr);
        if (lack == "map")
            m_host->m_view->SetMap(nullptr);
        QStandardItem* item = add(nullptr, record("C", "Class", lack == "dataset" ? "" : "Set", 1));
        if (lack == "record")
            item->setData(QVariant(), FeatureRole);
        if (lack == "known layer type")
            setFeatureOf(item, record("C", "Class", "Set", 77));
        QStandardItemModel otherModel;
        otherModel.appendRow(new QStandardItem("C[Class]"));
        // An index from another model tests that the slot checks where the index comes from.
        const QModelIndex index = lack == "item" ? otherModel.index(0, 0) : item->index();

        // The slot is called directly because activate would try to make this foreign index
        // current in the panel's tree.
        QMetaObject::invokeMethod(m_panel.get(), "onTreeViewDoubleClicked", Q_ARG(QModelIndex, index));
        QVERIFY(m_host->m_map->GetLayers(true).empty());
        QCOMPARE(m_host->m_map->GetCurrentLayer().get(), nullptr);
        QCOMPARE(m_host->m_tool->GetAttributeValuesCount(), 0);
        QCOMPARE(m_host->m_canvas->getMapTool(), nullptr);
        QCOMPARE(m_host->m_canvas->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), 0);
    }

    void unsearchableLayerEndsTheActivationKeepingWhatWasDone_data()
    {
        QTest::addColumn<bool>("existingRenderer");
        QTest::newRow("new renderer discarded") << false;
        QTest::newRow("existing renderer emptied") << true;
    }
    // A search that returns a bare cursor ends activation after the layer was made current and
    // searched once. The layer keeps its original renderer object. An existing match renderer has
    // been reduced to the catch-all with library Symbols, and a renderer built for a simple one is
    // dropped. No tool, cursor change or redraw follows.
    void unsearchableLayerEndsTheActivationKeepingWhatWasDone()
    {
        QFETCH(bool, existingRenderer);
        GXRefPtr<TestLayer> layer(new TestLayer("Roads", 3));
        layer->plainCursor = true;
        GXRefPtr<GXRender> previous;
        if (existingRenderer) {
            GXRefPtr<GXMatchToSymbolsRender> render(new GXMatchToSymbolsRender(L"KIND"));
            render->AddCategory(L"highway", L"highway", nullptr, false, 0, 0);
            render->setSymbolDB(L"Old");
            previous = render;
        } else {
            previous = new GXSimpleRender(nullptr);
        }
        layer->SetSymbolRender(previous.get());
        map()->AddLayer(layer.get());

        activate(add(nullptr, record("R1", "Road", "Roads", 3)));
        QCOMPARE(layer->searches, 1);
        QCOMPARE(map()->GetCurrentLayer().get(), static_cast<GXLayer*>(layer.get()));
        QCOMPARE(layer->GetRender().get(), previous.get());
        if (existingRenderer) {
            const GXRefPtr<GXMatchToSymbolsRender> render = matchRender(layer);
            QCOMPARE(categoryValues(render.get()), QStringList{"<all other values>"});
            QCOMPARE(render->getSymbolDB().toQString(), QString("Symbols"));
        }
        QCOMPARE(m_host->m_tool->GetAttributeValuesCount(), 0);
        QCOMPARE(m_host->m_canvas->getMapTool(), nullptr);
        QCOMPARE(m_host->m_canvas->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), 0);
    }

    // A renderer that claims the match type but is not one stops activation after the layer
    // becomes current. The renderer is left in place, and no search, values or redraw follow.
    void impostorOfTheMatchRenderTypeEndsTheActivation()
    {
        GXRefPtr<TestLayer> layer(new TestLayer("Roads", 3));
        GXRefPtr<GXRender> impostor(new ImpostorRender);
        layer->SetSymbolRender(impostor.get());
        map()->AddLayer(layer.get());
        activate(add(nullptr, record("R1", "Road", "Roads", 3)));
        QCOMPARE(map()->GetCurrentLayer().get(), static_cast<GXLayer*>(layer.get()));
        QCOMPARE(layer->GetRender().get(), impostor.get());
        QCOMPARE(layer->searches, 0);
        QCOMPARE(m_host->m_tool->GetAttributeValuesCount(), 0);
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), 0);
    }

    // The three rows are a library name no database has, an empty name, and the Symbols template
    // left unchecked.
    void withoutTheTemplatesLibraryOnlyTheCatchAllCategoryIsMade_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("checked");
        QTest::newRow("unknown library") << "Elsewhere" << true;
        QTest::newRow("empty library name") << "" << true;
        QTest::newRow("no template open") << "Symbols" << false;
    }
    // Re-registers the Roads template with the row's library and checked state. In every row no
    // library is found, so the renderer gets only the catch-all with no library name and the layer
    // is never searched. The tool still goes on, and one redraw is asked.
    void withoutTheTemplatesLibraryOnlyTheCatchAllCategoryIsMade()
    {
        QFETCH(QString, library);
        QFETCH(bool, checked);
        openTemplate(library, checked);
        GXRefPtr<TestLayer> layer(new TestLayer("Roads", 3));
        addFeature(layer.get(), L"R1");
        map()->AddLayer(layer.get());
        addStyle(m_library.get(), GXStyle::ST_LINE, "R1");

        activate(add(nullptr, record("R1", "Road", "Roads", 3)));
        const GXRefPtr<GXMatchToSymbolsRender> render = matchRender(layer);
        QCOMPARE(categoryValues(render.get()), QStringList{"<all other values>"});
        QVERIFY(render->getSymbolDB().isEmpty());
        QCOMPARE(layer->searches, 0);
        QCOMPARE(m_host->m_canvas->getMapTool(), static_cast<GXTool*>(m_host->m_tool.get()));
        QCOMPARE(m_host->m_canvas->redrawRequestCount(), 1);
    }

    // Two classes share code C1 and name Road in different groups. Group B is current, so its
    // button is the one shown, yet the click activates the first match in tree order, group A's
    // class with dataset DA.
    void clickingAButtonActivatesOnlyTheFirstMatchingClass()
    {
        addStyle(m_library.get(), GXStyle::ST_LINE, "C1");
        QStandardItem* groupA = add(nullptr, record("A", "Group A", "", 0));
        QStandardItem* first = add(groupA, record("C1", "Road", "DA", 3));
        QStandardItem* groupB = add(nullptr, record("B", "Group B", "", 0));
        add(groupB, record("C1", "Road", "DB", 3));
        m_panel->resize(300, 600);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        m_tree->setCurrentIndex(groupB->index());
        // A QPointer lets the test see when the clicked button is deleted.
        QPointer<VTStyleButton> clicked = m_area->findChild<VTStyleButton*>("C1Road");
        QVERIFY(clicked);

        QTest::mouseClick(clicked.data(), Qt::LeftButton);
        QCOMPARE(m_tree->currentIndex(), first->index());
        // Entering group A replaced the palette, clicked button included,
        // once the click is over.
        QVERIFY(clicked);
        // The button is deleted only when deferred deletes run, so the QPointer stays valid until
        // this line and is null afterwards.
        testsupport::processDeferredDeletes();
        QVERIFY(!clicked);
        const std::vector<GXRefPtr<GXLayer>> layers = map()->GetLayers(true);
        QCOMPARE(layers.size(), std::size_t(1));
        QCOMPARE(layers.front()->GetLayerName().toQString(), QString("DA"));
        auto* shown = m_area->findChild<VTStyleButton*>("C1Road");
        QVERIFY(shown);
        // The category style comes from the button in the new palette, not from the deleted one.
        QCOMPARE(matchRender(layers.front())->GetCategoryRenderItem(L"C1")->GetStyle().get(), shown->style().get());
        QCOMPARE(m_host->m_tool->GetAttributeValuesCount(), 1);
    }

    // The button names are the code plus name of each class, and the two differ only in letter
    // case.
    void aButtonActivatesItsOwnClassWhenTextsDifferOnlyInCase_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("row");
        QTest::newRow("first") << "K2KAY" << 0;
        QTest::newRow("second") << "k2Kay" << 1;
    }
    // Two classes whose code and name differ only in case. A click must pick the class of its own
    // button, not the first one that matches ignoring case.
    void aButtonActivatesItsOwnClassWhenTextsDifferOnlyInCase()
    {
        QFETCH(QString, button);
        QFETCH(int, row);
        addStyle(m_library.get(), GXStyle::ST_LINE, "K2");
        addStyle(m_library.get(), GXStyle::ST_LINE, "k2");
        QStandardItem* group = add(nullptr, record("K", "Group", "", 0));
        const QList<QStandardItem*> classes{add(group, record("K2", "KAY", "Upper", 3)),
                                            add(group, record("k2", "Kay", "Lower", 3))};
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        m_tree->setCurrentIndex(group->index());
        auto* clicked = m_area->findChild<VTStyleButton*>(button);
        QVERIFY(clicked);

        QTest::mouseClick(clicked, Qt::LeftButton);
        QCOMPARE(m_tree->currentIndex(), classes.at(row)->index());
        const std::vector<GXRefPtr<GXLayer>> layers = map()->GetLayers(true);
        QCOMPARE(layers.size(), std::size_t(1));
        QCOMPARE(layers.front()->GetLayerName().toQString(), featureOf(classes.at(row)).datasetName);
        // The tool's CODE value shows which class was activated.
        QCOMPARE(m_host->m_tool->GetAttributeValues().at(GXString(L"CODE")).toQString(), featureOf(classes.at(row)).code);
    }

    void clickingAButtonOfATreeJoinedByAppendRowsActivatesTheClass()
    {
        // The template reader hands whole subtrees to the model at once.
        addStyle(m_library.get(), GXStyle::ST_LINE, "4102");
        // featureItemText builds the same text as add does, while the tree is assembled off the
        // model.
        auto* transport = new QStandardItem(featureItemText("4000", "Transport"));
        setFeatureOf(transport, record("4000", "Transport", "", 0));
        auto* roads = new QStandardItem(featureItemText("4100", "Roads"));
        setFeatureOf(roads, record("4100", "Roads", "", 0));
        auto* mainRoad = new QStandardItem(featureItemText("4102", "Main road"));
        setFeatureOf(mainRoad, record("4102", "Main road", "TransportLine", 3));
        roads->appendRow(mainRoad);
        transport->appendRow(roads);
        // The whole three-level subtree joins the model in one call.
        access().model()->invisibleRootItem()->appendRows({transport});
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        // With the top item current, the palette holds the grandchild's button.
        m_tree->setCurrentIndex(access().model()->index(0, 0));
        auto* button = m_area->findChild<VTStyleButton*>("4102Main road");
        QVERIFY(button);

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_tree->currentIndex(), access().model()->indexFromItem(mainRoad));
        QCOMPARE(map()->GetLayers(true).size(), std::size_t(1));
        QCOMPARE(m_host->m_tool->GetAttributeValuesCount(), 1);
        QCOMPARE(m_host->m_canvas->getMapTool(), static_cast<GXTool*>(m_host->m_tool.get()));
    }

    void hidingTheDockSwitchesOffOnlyTheMappingTool_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<bool>("switchedOff");
        QTest::newRow("mapping tool") << "mapping" << true;
        QTest::newRow("another tool") << "other" << false;
        QTest::newRow("no tool") << "none" << false;
    }
    // Hiding the panel switches off the tool only when the mapping tool is the one installed. The
    // cursor pixmap and the layer stay, and showing the panel again does not put the tool back.
    void hidingTheDockSwitchesOffOnlyTheMappingTool()
    {
        QFETCH(QString, active);
        QFETCH(bool, switchedOff);
        // A separate tool that stands for any tool other than the mapping one.
        GXRefPtr<GXTool> other(new GXTool(L"Pan"));
        activate(add(nullptr, record("C", "Class", "Set", 1)));
        const QCursor cursor = m_host->m_canvas->cursor();
        GXTool* tool = active == "mapping" ? m_host->m_tool.get() : active == "other" ? other.get() : nullptr;
        m_host->m_canvas->SetCurrentTool(tool);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        QCOMPARE(m_host->m_canvas->getMapTool(), tool);

        m_panel->hide();
        QCOMPARE(m_host->m_canvas->getMapTool(), switchedOff ? nullptr : tool);
        // Equal cache keys show the cursor pixmap was not replaced.
        QCOMPARE(m_host->m_canvas->cursor().pixmap().cacheKey(), cursor.pixmap().cacheKey());
        QCOMPARE(map()->GetLayers(true).size(), std::size_t(1));
        m_panel->show();
        QCOMPARE(m_host->m_canvas->getMapTool(), switchedOff ? nullptr : tool);
    }

    // Destroying the panel leaves the installed tool and the layer it made on the map.
    void destroyingThePanelLeavesTheToolAndTheMap()
    {
        activate(add(nullptr, record("C", "Class", "Set", 1)));
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        m_panel.reset();
        QCOMPARE(m_host->m_canvas->getMapTool(), static_cast<GXTool*>(m_host->m_tool.get()));
        QCOMPARE(map()->GetLayers(true).size(), std::size_t(1));
    }

private:
    // A fresh accessor each call, for the panel's model and template entries.
    PanelAccess access() const { return PanelAccess(m_panel.get()); }
    GXMap* map() const { return m_host->m_map.get(); }

    // Resets any old panel first, so only one exists at a time. The tree and scroll area are then
    // found by object name for the new panel.
    void makePanel(VTMapInfoProvider* provider)
    {
        m_panel.reset();
        m_panel = std::make_unique<VTControlSymbolicMapping>(provider, nullptr);
        testsupport::testModel(access().model());
        m_tree = m_panel->findChild<QTreeView*>("treeView");
        m_area = m_panel->findChild<QScrollArea*>("scrollArea");
        openTemplate("Symbols");
    }

    // Registers the Roads template at /templates/roads.xml with the given library. The refusal
    // test expects this path in the failure signal.
    void openTemplate(const QString& symbolDb, bool checked = true)
    {
        QAction* entry = access().addTemplate("Roads", "/templates/roads.xml", TemplateInfo{"Roads", symbolDb});
        entry->setChecked(checked);
    }

    // Makes a record whose render field is CODE and whose single field CODE holds the code. Type 0
    // with an empty dataset is used for groups.
    static VTSymbolicFeature record(const QString& code, const QString& name, const QString& dataset, int type)
    {
        VTSymbolicFeature feature;
        feature.code = code;
        feature.name = name;
        feature.datasetName = dataset;
        feature.renderField = "CODE";
        feature.type = type;
        feature.fields = {{"CODE", "Code", code, GXField::FT_STRING}};
        return feature;
    }

    // The item gets the code and name text and carries the record. A null parent puts it at the
    // top level.
    QStandardItem* add(QStandardItem* parent, const VTSymbolicFeature& feature)
    {
        auto* item = new QStandardItem(featureItemText(feature.code, feature.name));
        setFeatureOf(item, feature);
        if (parent)
            parent->appendRow(item);
        else
            access().model()->appendRow(item);
        return item;
    }

    // Builds a memory layer with one string field CODE, in the map's spatial reference. Its
    // features are added before the layer goes on the map, and it is not made current.
    GXRefPtr<GXFeatureLayer> memoryLayer(const QString& name, int type, const QList<GXVariant>& codes)
    {
        GXRefPtr<GXFields> fields(new GXFields);
        fields->AddField(new GXField(L"CODE", GXField::FT_STRING));
        const GXRefPtr<GXFeatureLayer> layer =
            GXFeatureLayer::CreateMemoryLayer(name, type, fields.get(), map()->GetSpatialReference().get());
        for (const GXVariant& code : codes)
            addFeature(layer.get(), code);
        map()->AddLayer(layer.get());
        return layer;
    }

    // Makes the item current first, so the panel sees the same class in its tree, then calls the
    // slot synchronously.
    void activate(QStandardItem* item)
    {
        m_tree->setCurrentIndex(item->index());
        QMetaObject::invokeMethod(m_panel.get(), "onTreeViewDoubleClicked", Q_ARG(QModelIndex, item->index()));
    }

    std::unique_ptr<testsupport::TemplateFolder> m_folder;
    std::unique_ptr<testsupport::HostEnvironment> m_env;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
    GXRefPtr<GXStyleDB> m_library;
    // The tree and scroll area belong to the panel. These pointers are found again in makePanel
    // whenever the panel is rebuilt.
    QTreeView* m_tree = nullptr;
    QScrollArea* m_area = nullptr;
};

// Creates the application and runs each private slot, with init before it and cleanup after it.
QTEST_MAIN(tst_Activation)
#include "tst_activation.moc"
