// The host library over QGIS, headless: what each host operation does to
// QGIS's own objects.

#include "PanelDriver.h"
#include "QgisHostFixture.h"

#include "VTControlSymbolicMapping.h"
#include "VTMapCanvas.h"
#include "VTObjects.h"
#include "VTQgisHost.h"
#include "VTQgisObjects.h"
#include "VTSymbolUtils.h"
#include "VtOperateFeatureTable.h"

#include <qgsattributedialog.h>
#include <qgscategorizedsymbolrenderer.h>
#include <qgslayertree.h>
#include <qgslayertreeregistrybridge.h>
#include <qgslayertreemodel.h>
#include <qgslayertreemodellegendnode.h>
#include <qgsmapcanvas.h>
#include <qgsmaptool.h>
#include <qgsmaptoolpan.h>
#include <qgssettings.h>
#include <qgssinglesymbolrenderer.h>
#include <qgsmaptopixel.h>
#include <qgsproject.h>
#include <qgssymbol.h>
#include <qgsvectordataprovider.h>
#include <qgsvectorfilewriter.h>
#include <qgsvectorlayer.h>

#include <QDir>
#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

using namespace VTObjects;
using namespace hosttest;

namespace {

// Wraps class elements in a template root whose symbolDb is "Symbols", the library name the tests
// register with addLibrary.
QByteArray catalogue(const QByteArray& classes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><template name=\"Qgis\" symbolDb=\"Symbols\">" + classes
           + "</template>";
}

// One class element: renderField is CODE, and the CODE and NAME fields carry the class's code and
// name as the values captured features receive, as captureToolAddsFeaturesWithTheClassValues reads
// back. type is the layer type number: 1 point, 2 multipoint, 3 line and 4 area in the scratch
// layer rows.
QByteArray captureClass(const char* code, const char* name, int type, const char* dataset)
{
    return QByteArray("<feature code=\"") + code + "\" name=\"" + name + "\" type=\"" + QByteArray::number(type)
           + "\" datasetName=\"" + dataset + "\" renderField=\"CODE\"><fields>"
           + "<field fieldName=\"CODE\" fieldAliasName=\"Code\" value=\"" + code + "\" fieldType=\"4\"/>"
           + "<field fieldName=\"NAME\" fieldAliasName=\"Name\" value=\"" + name + "\" fieldType=\"4\"/>"
           + "<field fieldName=\"ABSENT\" fieldAliasName=\"\" value=\"x\" fieldType=\"4\"/>"
           + "</fields></feature>";
}

// Layer names in the order GetLayers returns them, for comparison as one list.
QStringList names(const std::vector<GXRefPtr<GXLayer>>& layers)
{
    QStringList result;
    for (const GXRefPtr<GXLayer>& layer : layers)
        result << layer->GetLayerName().toQString();
    return result;
}

QgsVectorLayer* addMemoryLayer(const QString& name, const QString& type = QStringLiteral("Point"),
                               const QString& fields = QString())
{
    // Memory provider URI: geometry type, the map's CRS EPSG:3857, then any field specs such as
    // "&field=CODE:string". The project takes the layer.
    auto* layer = new QgsVectorLayer(type + QStringLiteral("?crs=EPSG:3857") + fields, name, QStringLiteral("memory"));
    QgsProject::instance()->addMapLayer(layer);
    return layer;
}

// A categorized renderer, made where a freed one was when the allocator
// hands that block out again within a few tries.
QgsCategorizedSymbolRenderer* rendererAt(quintptr address, const QString& field)
{
    // Renderers that miss the address are kept alive until return, so the allocator cannot hand
    // the same blocks out again within the loop. The unique_ptrs free them all on return.
    std::vector<std::unique_ptr<QgsCategorizedSymbolRenderer>> elsewhere;
    for (int i = 0; i < 100; ++i) {
        auto renderer = std::make_unique<QgsCategorizedSymbolRenderer>(field);
        // Released so the caller owns it; setRenderer later hands it to the layer.
        if (reinterpret_cast<quintptr>(renderer.get()) == address)
            return renderer.release();
        elsewhere.push_back(std::move(renderer));
    }
    qInfo("The allocator gave no renderer the freed address; the renderers differ by address too.");
    // The test still runs then: the renderers differ by address as well as by object.
    return new QgsCategorizedSymbolRenderer(field);
}

QStringList categoryValues(const QgsFeatureRenderer* renderer)
{
    QStringList values;
    // Assumes a categorized renderer; the values come in the renderer's category order, and the
    // catch-all's value reads as "".
    for (const QgsRendererCategory& category : static_cast<const QgsCategorizedSymbolRenderer*>(renderer)->categories())
        values << category.value().toString();
    return values;
}

// The entries the Layers panel lists under the layer.
QStringList legendOf(QgsLayerTreeModel& model, QgsMapLayer* layer)
{
    QStringList labels;
    // The model is asked for the legend nodes of the layer's node in the project's layer tree.
    QgsLayerTreeLayer* node = QgsProject::instance()->layerTreeRoot()->findLayer(layer);
    for (QgsLayerTreeModelLegendNode* legend : model.layerLegendNodes(node))
        labels << legend->data(Qt::DisplayRole).toString();
    return labels;
}

} // namespace

class tst_QgisHost : public QObject
{
    Q_OBJECT

private slots:
    // A fresh fixture per test function, so layers, libraries and tools do not carry over.
    void init() { m_host = std::make_unique<QgisHostFixture>(); }
    void cleanup()
    {
        // The panel is released before the host it was opened on.
        m_panel.reset();
        m_host.reset();
    }

    void mapShowsTheLayerTreeInOrderWithStableIdentity()
    {
        addMemoryLayer("bottom");
        addMemoryLayer("middle");
        // Inserted at index 0, so the group and its layer are topmost.
        QgsLayerTreeGroup* group = QgsProject::instance()->layerTreeRoot()->insertGroup(0, "group");
        auto* grouped = new QgsVectorLayer("Point?crs=EPSG:3857", "in group", "memory");
        // false keeps the project from adding the layer to the tree itself; only the group holds
        // it.
        QgsProject::instance()->addMapLayer(grouped, false);
        group->addLayer(grouped);

        GXMap* map = m_host->host()->map();
        const std::vector<GXRefPtr<GXLayer>> first = map->GetLayers(true);
        // Top to bottom, walking into groups.
        QCOMPARE(names(first), (QStringList{"in group", "middle", "bottom"}));
        const std::vector<GXRefPtr<GXLayer>> second = map->GetLayers(true);
        // Two calls must give the same layer ids position by position.
        for (std::size_t i = 0; i < first.size(); ++i)
            QCOMPARE(second[i]->GetLayerId(), first[i]->GetLayerId());

        map->SetCurrentLayer(second[1].get());
        QCOMPARE(m_host->qgisCanvas()->currentLayer()->name(), QStringLiteral("middle"));
        // Setting the current layer goes through to QGIS's canvas and reads back as the same
        // wrapper id.
        QCOMPARE(map->GetCurrentLayer()->GetLayerId(), first[1]->GetLayerId());

        // A removed layer leaves the map, and its wrapper turns inert.
        QgsProject::instance()->removeMapLayer(grouped);
        QCOMPARE(names(map->GetLayers(true)), (QStringList{"middle", "bottom"}));
        // The wrapper from the first call outlives its QGIS layer and then reports itself as no
        // vector layer.
        QVERIFY(!first[0]->IsVectorLayer());
    }

    void scratchLayerHasTheClassFieldsTheMapCrsAndTheGeometry_data()
    {
        QTest::addColumn<int>("layerType");
        QTest::addColumn<int>("wkbType");
        // The layer type number of the class and the QGIS geometry type it must produce.
        QTest::newRow("point") << 1 << int(QgsWkbTypes::Point);
        QTest::newRow("multipoint") << 2 << int(QgsWkbTypes::MultiPoint);
        QTest::newRow("line") << 3 << int(QgsWkbTypes::LineString);
        QTest::newRow("area") << 4 << int(QgsWkbTypes::Polygon);
    }

    void scratchLayerHasTheClassFieldsTheMapCrsAndTheGeometry()
    {
        QFETCH(int, layerType);
        QFETCH(int, wkbType);
        GXRefPtr<GXFields> fields(new GXFields);
        const std::pair<const wchar_t*, int> defs[] = {
            {L"CODE", GXField::FT_STRING}, {L"ELEV", GXField::FT_DOUBLE}, {L"COUNT", GXField::FT_INTEGER}};
        for (const auto& [name, type] : defs) {
            GXRefPtr<GXField> field(new GXField(name, type));
            // Lowercased alias, so the check below can tell the alias from the name: ELEV gets
            // elev.
            field->PutAliasName(GXString(QString::fromWCharArray(name).toLower()));
            fields->AddField(field.get());
        }
        GXMap* map = m_host->host()->map();
        const GXRefPtr<GXFeatureLayer> layer =
            GXFeatureLayer::CreateMemoryLayer(L"Scratch", layerType, fields.get(), map->GetSpatialReference().get());
        QVERIFY(layer);
        map->AddLayer(layer.get());

        QgsVectorLayer* qgisLayer = m_host->layerNamed("Scratch");
        QVERIFY(qgisLayer);
        QCOMPARE(qgisLayer->providerType(), QStringLiteral("memory"));
        QCOMPARE(int(qgisLayer->wkbType()), wkbType);
        QCOMPARE(qgisLayer->crs().authid(), QStringLiteral("EPSG:3857"));
        QCOMPARE(qgisLayer->fields().names(), (QStringList{"CODE", "ELEV", "COUNT"}));
        // GX field types map to QGIS types: FT_DOUBLE to Double, FT_INTEGER to Int.
        QCOMPARE(qgisLayer->fields().at(1).type(), QVariant::Double);
        QCOMPARE(qgisLayer->fields().at(2).type(), QVariant::Int);
        QCOMPARE(qgisLayer->fields().at(1).alias(), QStringLiteral("elev"));

        // The new layer is at the top of the map, and the map must hand back the very wrapper that
        // was added.
        const GXRefPtr<GXFeatureLayer> found = map->GetLayers(true).front().dynamicCast<GXFeatureLayer>();
        QCOMPARE(found.get(), layer.get());
        QCOMPARE(found->GetClassNameStr().toQString(), QStringLiteral("GXMemoryFeatureLayer"));
        QCOMPARE(found->GetLayerType(), layerType);
    }

    // QGIS puts a new layer into the group of the current layer; a class's
    // scratch layer is no part of the user's "Buildings".
    void scratchLayerGoesToTheTopOfTheLayerTree()
    {
        QgsLayerTree* root = QgsProject::instance()->layerTreeRoot();
        addMemoryLayer("Roads", "LineString");
        QgsLayerTreeGroup* buildings = root->insertGroup(0, "Buildings");
        auto* houses = new QgsVectorLayer("Polygon?crs=EPSG:3857", "Houses", "memory");
        QgsProject::instance()->addMapLayer(houses, false);
        buildings->addLayer(houses);
        // Houses is current, so QGIS would file a new layer into Buildings.
        m_host->qgisCanvas()->setCurrentLayer(houses);
        // What QGIS's Layers panel does when the user selects a layer; the
        // bridge would keep the group after the project drops it.
        QgsLayerTreeRegistryBridge* bridge = QgsProject::instance()->layerTreeRegistryBridge();
        // Puts QGIS's insertion point inside Buildings. The guard restores the root as the
        // insertion point when the test leaves, so later tests do not insert into a group that is
        // gone.
        bridge->setLayerInsertionPoint(QgsLayerTreeRegistryBridge::InsertionPoint(buildings, 0));
        const auto restore = qScopeGuard(
            [bridge, root]() { bridge->setLayerInsertionPoint(QgsLayerTreeRegistryBridge::InsertionPoint(root, 0)); });

        openPanel(catalogue(captureClass("3101", "Forest", 4, "Forest")));
        activate("3101[Forest]");
        QgsVectorLayer* forest = m_host->layerNamed("Forest");
        QVERIFY(forest);
        QCOMPARE(m_host->qgisCanvas()->currentLayer(), forest);
        // Buildings still holds only Houses.
        QCOMPARE(buildings->findLayerIds(), QStringList{houses->id()});
        // The Forest layer the activation created is the root's first child.
        QCOMPARE(root->children().first(), root->findLayer(forest));
    }

    void activationDrawsWithTheStyleSymbolsAndTheCatchAll()
    {
        // Entries are {style kind, name, colour}. Kind 2 gives a fill style, as
        // previewsAreQgisSymbolPreviews checks.
        m_host->addLibrary("Symbols", {{0, "1101", QColor(200, 0, 0)}, {0, "1102", QColor(0, 0, 200)}});
        // Features with codes 1102, 1101 and 7777; the library has no symbol for 7777.
        m_host->addDatasetLayer("Wells", "Wells", 1, {"1102", "1101", "7777"});
        openPanel(catalogue(captureClass("1101", "Well", 1, "Wells")));
        activate("1101[Well]");

        QgsVectorLayer* layer = m_host->layerNamed("Wells");
        QCOMPARE(layer->renderer()->type(), QStringLiteral("categorizedSymbol"));
        const auto* renderer = static_cast<const QgsCategorizedSymbolRenderer*>(layer->renderer());
        // Quoted as QGIS quotes column names, so that the name is read as the layer spells it.
        QCOMPARE(renderer->classAttribute(), QStringLiteral("\"CODE\""));
        const QgsCategoryList categories = renderer->categories();
        // The catch-all plus one category per library symbol. 7777 gets no category of its own and
        // falls to the catch-all.
        QCOMPARE(categories.size(), 3);
        // The catch-all comes first, with an empty value.
        QCOMPARE(categories[0].value().toString(), QString());
        QCOMPARE(categories[0].label(), QStringLiteral("<all other values>"));
        // In the order of QGIS's own "Classify", not the features'.
        QCOMPARE(categories[1].value().toString(), QStringLiteral("1101"));
        QCOMPARE(categories[1].symbol()->color(), QColor(200, 0, 0));
        QCOMPARE(categories[2].value().toString(), QStringLiteral("1102"));
        QCOMPARE(categories[2].symbol()->color(), QColor(0, 0, 200));
        // The layer remembers the library it was drawn from as a custom property.
        QCOMPARE(layer->customProperty(GXQgisFeatureLayer::symbolDbProperty()).toString(), QStringLiteral("Symbols"));

        // Activating again leaves QGIS's renderer as it is.
        const QgsFeatureRenderer* before = layer->renderer();
        activate("1101[Well]");
        QCOMPARE(layer->renderer(), before);
        // Still three categories: a second activation adds no duplicates.
        QCOMPARE(static_cast<const QgsCategorizedSymbolRenderer*>(layer->renderer())->categories().size(), 3);
    }

    void rendererTheUserInstalledBetweenActivationsIsTakenAsTheUsers()
    {
        m_host->addLibrary("Symbols", {{0, "1101", Qt::red}, {0, "1102", Qt::blue}});
        m_host->addDatasetLayer("Wells", "Wells", 1, {"1102"});
        openPanel(catalogue(captureClass("1101", "Well", 1, "Wells")));
        activate("1101[Well]");
        QgsVectorLayer* layer = m_host->layerNamed("Wells");
        // Catch-all, the feature value 1102, then the class's 1101.
        QCOMPARE(categoryValues(layer->renderer()), (QStringList{"", "1102", "1101"}));

        // The user draws with a single symbol for a while, then classifies
        // the layer by hand; QGIS may place that renderer where ours was.
        const quintptr ours = reinterpret_cast<quintptr>(layer->renderer());
        // setRenderer frees the previous renderer, so its block is free for rendererAt to land on.
        layer->setRenderer(new QgsSingleSymbolRenderer(QgsSymbol::defaultSymbol(layer->geometryType())));
        // The user's renderer may sit at the same address, so the test checks that the code does
        // not tell renderers apart by pointer alone.
        QgsCategorizedSymbolRenderer* users = rendererAt(ours, "CODE");
        users->addCategory(QgsRendererCategory("7777", QgsSymbol::defaultSymbol(layer->geometryType()), "mine"));
        layer->setRenderer(users);

        activate("1101[Well]");
        QCOMPARE(layer->renderer(), users);
        // The user's renderer is kept with its own category first. The class's code is added after
        // it, and no catch-all is added.
        QCOMPARE(categoryValues(users), (QStringList{"7777", "1101"}));
        QCOMPARE(users->categories().front().label(), QStringLiteral("mine"));
    }

    void legendListsTheCategoryAddedToTheLayersRenderer_data()
    {
        QTest::addColumn<bool>("usersRenderer");
        QTest::newRow("the user's renderer on the class's field") << true;
        QTest::newRow("a scratch layer") << false;
    }

    void legendListsTheCategoryAddedToTheLayersRenderer()
    {
        QFETCH(bool, usersRenderer);
        m_host->addLibrary("Symbols", {{2, "3101", Qt::red}});
        if (usersRenderer) {
            // A code outside ASCII, on a renderer over the class's CODE field.
            m_host->addDatasetLayer("Buildings", "Buildings", 4, {QStringLiteral("旧房")});
            m_host->setCategorizedRenderer("Buildings", "CODE", QStringLiteral("旧房"));
        }
        // Built before the activation, so the model has to pick up the renderer change on its own.
        QgsLayerTreeModel model(QgsProject::instance()->layerTreeRoot());
        openPanel(catalogue(captureClass("3101", "Building", 4, "Buildings")));
        activate("3101[Building]");

        QgsVectorLayer* layer = m_host->layerNamed("Buildings");
        QVERIFY(categoryValues(layer->renderer()).contains("3101"));
        // QTRY because the legend may refresh after the renderer change.
        QTRY_VERIFY2(legendOf(model, layer).contains("3101"), qPrintable(legendOf(model, layer).join(", ")));
    }

    void numbersOfTheRenderFieldAreOrderedAsNumbers()
    {
        m_host->addLibrary("Symbols", {{0, "9", Qt::red}, {0, "10", Qt::green}, {0, "100", Qt::blue},
                                       {0, "1101", Qt::black}});
        auto* layer = new QgsVectorLayer(QStringLiteral("Point?crs=EPSG:3857&field=CODE:integer&field=NAME:string"),
                                         QStringLiteral("Numbers"), QStringLiteral("memory"));
        QgsProject::instance()->addMapLayer(layer);
        QgsFeatureList features;
        // An integer field with a null value and a duplicate 9.
        for (const QVariant& code : {QVariant(100), QVariant(9), QVariant(), QVariant(10), QVariant(9)}) {
            QgsFeature feature(layer->fields());
            feature.setAttribute(0, code);
            features << feature;
        }
        QVERIFY(layer->dataProvider()->addFeatures(features));
        openPanel(catalogue(captureClass("1101", "Well", 1, "Numbers")));
        activate("1101[Well]");
        // Sorted as numbers, 9, 10, 100, 1101. Sorted as strings they would come out 10, 100,
        // 1101, 9.
        QCOMPARE(m_host->renderer("Numbers").values, (QStringList{"<all other values>", "9", "10", "100", "1101"}));
    }

    void captureToolAddsFeaturesWithTheClassValues_data()
    {
        QTest::addColumn<int>("layerType");
        QTest::addColumn<QList<QPoint>>("clicks");
        QTest::addColumn<int>("geometryType");
        // Clicks are viewport pixels; each row clicks enough vertices for its geometry.
        QTest::newRow("point") << 1 << QList<QPoint>{{100, 100}} << int(QgsWkbTypes::PointGeometry);
        QTest::newRow("line") << 3 << QList<QPoint>{{50, 50}, {150, 80}, {250, 60}} << int(QgsWkbTypes::LineGeometry);
        QTest::newRow("area") << 4 << QList<QPoint>{{50, 50}, {150, 50}, {150, 150}, {50, 150}}
                              << int(QgsWkbTypes::PolygonGeometry);
    }

    void captureToolAddsFeaturesWithTheClassValues()
    {
        QFETCH(int, layerType);
        QFETCH(QList<QPoint>, clicks);
        QFETCH(int, geometryType);
        m_host->addLibrary("Symbols", {{0, "1101", Qt::red}, {1, "1101", Qt::red}, {2, "1101", Qt::red}});
        // An empty GeoPackage layer of the class's type; the ogr layer reads it from the file.
        const QString path = m_host->writeGeoPackage("capture.gpkg", "Target", layerType, {});
        auto* layer = new QgsVectorLayer(path + "|layername=Target", "Target", "ogr");
        QgsProject::instance()->addMapLayer(layer);
        openPanel(catalogue(captureClass("1101", "Well", layerType, "Target")));
        activate("1101[Well]");
        // The layer is not yet editable: capture turns editing on at the first click.
        QVERIFY(!layer->isEditable());

        QgsMapCanvas* canvas = m_host->qgisCanvas();
        canvas->show();
        QVERIFY(QTest::qWaitForWindowExposed(canvas));
        QCOMPARE(canvas->mapTool(), m_host->host()->captureMapTool());
        for (const QPoint& click : clicks)
            QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, click);
        // Lines and areas finish with a right click; a point is done with its one click.
        if (layerType != 1)
            QTest::mouseClick(canvas->viewport(), Qt::RightButton, {}, clicks.last());
        QVERIFY(layer->isEditable());
        QCOMPARE(layer->featureCount(), 1);
        // Committing writes the feature to the GeoPackage, so the layer read back below sees it.
        QVERIFY(layer->commitChanges());

        // Read back from the file by a layer of its own.
        QgsVectorLayer reread(path + "|layername=Target", "reread", "ogr");
        QVERIFY(reread.isValid());
        QCOMPARE(reread.featureCount(), 1);
        QgsFeature feature;
        QVERIFY(reread.getFeatures().nextFeature(feature));
        QCOMPARE(feature.attribute("CODE").toString(), QStringLiteral("1101"));
        QCOMPARE(feature.attribute("NAME").toString(), QStringLiteral("Well"));
        QCOMPARE(int(feature.geometry().type()), geometryType);
        // The first click in map coordinates. The first vertex must lie within 5 map units of it.
        const QgsPointXY first = canvas->getCoordinateTransform()->toMapCoordinates(clicks.first());
        QVERIFY(feature.geometry().vertexAt(0).distance(QgsPoint(first)) < 5.0);
    }

    void attributeFormIsShownUnlessQgisSuppressesIt()
    {
        // Turns QGIS's attribute form on for this test.
        QgsSettings().setValue("qgis/digitizing/disable_enter_attribute_values_dialog", false);
        m_host->addLibrary("Symbols", {{0, "1101", Qt::red}});
        const QString path = m_host->writeGeoPackage("form.gpkg", "Target", 1, {});
        auto* layer = new QgsVectorLayer(path + "|layername=Target", "Target", "ogr");
        QgsProject::instance()->addMapLayer(layer);
        openPanel(catalogue(captureClass("1101", "Well", 1, "Target")));
        activate("1101[Well]");
        QgsMapCanvas* canvas = m_host->qgisCanvas();
        canvas->show();
        QVERIFY(QTest::qWaitForWindowExposed(canvas));

        // The form opens with the class's values; the user accepts it.
        QString shownCode;
        bool seen = false;
        // The zero timer fires inside the modal form's own event loop, which the click below
        // starts. If no form opens, the timer finds no modal widget and seen stays false.
        QTimer::singleShot(0, [&]() {
            auto* dialog = qobject_cast<QgsAttributeDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            shownCode = dialog->feature()->attribute("CODE").toString();
            dialog->accept();
        });
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
        // The form was shown and showed the class's code.
        QVERIFY(seen);
        QCOMPARE(shownCode, QStringLiteral("1101"));
        QCOMPARE(layer->featureCount(), 1);

        // Cancelled, nothing is added.
        seen = false;
        // Same arrangement, this time rejecting the form.
        QTimer::singleShot(0, [&]() {
            if (auto* dialog = qobject_cast<QgsAttributeDialog*>(QApplication::activeModalWidget())) {
                seen = true;
                dialog->reject();
            }
        });
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(120, 120));
        QVERIFY(seen);
        // Still one feature: the rejected form adds nothing.
        QCOMPARE(layer->featureCount(), 1);
    }

    void anotherQgisToolEndsTheSymbolicMappingTool()
    {
        m_host->addLibrary("Symbols", {{0, "1101", Qt::red}});
        openPanel(catalogue(captureClass("1101", "Well", 1, "Wells")));
        activate("1101[Well]");
        // The host's tool is the current tool on its canvas.
        QCOMPARE(m_host->host()->mapCanvas()->getMapTool(), m_host->host()->tool());
        QgsMapToolPan pan(m_host->qgisCanvas());
        m_host->qgisCanvas()->setMapTool(&pan);
        // Setting QGIS's pan tool clears the host's tool.
        QVERIFY(!m_host->host()->mapCanvas()->getMapTool());
        // A new activation takes the canvas back.
        activate("1101[Well]");
        QCOMPARE(m_host->qgisCanvas()->mapTool(), m_host->host()->captureMapTool());
        // Leaves QGIS's canvas without the capture tool before cleanup.
        m_host->qgisCanvas()->unsetMapTool(m_host->host()->captureMapTool());
    }

    // The class's layer goes, stops editing or stops being current while a
    // line is half drawn: the line is dropped, not finished in another layer.
    void captureNeverLandsInAnotherLayer_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("reason");
        // Columns: what happens mid-line, and the reason the log line must name.
        QTest::newRow("class layer removed, another in editing made current")
            << "removed" << "layer \"TransportLine\" left the project";
        QTest::newRow("another layer made current") << "current"
                                                    << "layer \"VegetationLine\" became current instead of \"TransportLine\"";
        QTest::newRow("editing of the class layer stopped") << "stopped" << "editing of layer \"TransportLine\" stopped";
    }

    void captureNeverLandsInAnotherLayer()
    {
        QFETCH(QString, event);
        QFETCH(QString, reason);
        QgsVectorLayer* transport = addMemoryLayer("TransportLine", "LineString", "&field=CODE:string&field=NAME:string");
        QgsVectorLayer* vegetation = addMemoryLayer("VegetationLine", "LineString", "&field=CODE:string");
        // VegetationLine is already in editing, so a shape finished into the current layer would
        // land there.
        QVERIFY(vegetation->startEditing());
        QgsMapCanvas* canvas = showCanvas();
        openPanel(catalogue(captureClass("4102", "Main road", 3, "TransportLine")));
        activate("4102[Main road]");
        QCOMPARE(canvas->currentLayer(), transport);
        // Two vertices of a half-drawn line.
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(150, 80));

        // Collects library log lines from here on.
        LibraryLog log;
        if (event == "removed") {
            QgsProject::instance()->removeMapLayer(transport);
            // The project has deleted the layer, so the pointer is not used again.
            transport = nullptr;
            canvas->setCurrentLayer(vegetation);
        } else if (event == "current") {
            canvas->setCurrentLayer(vegetation);
        } else {
            QVERIFY(transport->commitChanges());
        }
        QVERIFY(!m_host->toolActive());
        QVERIFY(!m_host->host()->mapCanvas()->getMapTool());
        // Exactly one log line, with the reason for this row.
        QVERIFY2(log.linesWith({"Symbolic mapping tool is off, its unfinished shape dropped: " + reason}).size() == 1,
                 qPrintable(log.lines().join('\n')));
        // Clicks after the tool went off must add nothing to either layer.
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(250, 60));
        QTest::mouseClick(canvas->viewport(), Qt::RightButton, {}, QPoint(250, 60));
        QCOMPARE(vegetation->featureCount(), 0);
        if (transport)
            QCOMPARE(transport->featureCount(), 0);

        // The next activation starts afresh: the old vertices are gone.
        activate("4102[Main road]");
        QVERIFY(m_host->toolActive());
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(60, 200));
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(160, 220));
        QTest::mouseClick(canvas->viewport(), Qt::RightButton, {}, QPoint(160, 220));
        // Looked up by name again, because in the removed row the earlier pointer is gone.
        QgsVectorLayer* target = m_host->layerNamed("TransportLine");
        QCOMPARE(target->featureCount(), 1);
        QgsFeature feature;
        QVERIFY(target->getFeatures().nextFeature(feature));
        QCOMPARE(feature.attribute("CODE").toString(), QStringLiteral("4102"));
        // Two coordinates: only the new line's vertices, none from before.
        QCOMPARE(feature.geometry().constGet()->nCoordinates(), 2);
        QCOMPARE(vegetation->featureCount(), 0);
    }

    // Without a shape in progress too: the tool goes with its layer, and
    // clicks no longer reach it (QGIS said "Wrong editing tool" twice a click).
    void toolGoesOffWithItsClassLayer_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("class layer removed") << true << "layer \"Wells\" left the project";
        QTest::newRow("another layer made current") << false
                                                    << "layer \"VegetationLine\" became current instead of \"Wells\"";
    }

    void toolGoesOffWithItsClassLayer()
    {
        QFETCH(bool, removed);
        QFETCH(QString, reason);
        QgsVectorLayer* vegetation = addMemoryLayer("VegetationLine", "LineString", "&field=CODE:string");
        QgsMapCanvas* canvas = showCanvas();
        openPanel(catalogue(captureClass("1101", "Well", 1, "Wells")));
        activate("1101[Well]");
        QVERIFY(m_host->toolActive());
        // Counts the capture tool's messages; clicks must no longer produce any.
        QSignalSpy messages(m_host->host()->captureMapTool(), &QgsMapTool::messageEmitted);

        LibraryLog log;
        if (removed)
            QgsProject::instance()->removeMapLayer(m_host->layerNamed("Wells"));
        canvas->setCurrentLayer(vegetation);
        // QTRY because the tool may go off only once QGIS has signalled the change.
        QTRY_VERIFY(!m_host->toolActive());
        QVERIFY(!m_host->host()->mapCanvas()->getMapTool());
        // Exactly one log line, without the unfinished-shape part.
        QVERIFY2(log.linesWith({"Symbolic mapping tool is off: " + reason}).size() == 1,
                 qPrintable(log.lines().join('\n')));
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(messages.count(), 0);
        QCOMPARE(vegetation->featureCount(), 0);

        activate("1101[Well]");
        QVERIFY(m_host->toolActive());
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(100, 100));
        // After reactivation, one click adds one point to the Wells layer.
        QCOMPARE(m_host->layerNamed("Wells")->featureCount(), 1);
    }

    void removedClassLayerIsNotGivenBackToTheCanvas()
    {
        m_host->addLibrary("Symbols", {{0, "1101", Qt::red}});
        openPanel(catalogue(captureClass("1101", "Well", 1, "Wells")));
        activate("1101[Well]");
        QgsVectorLayer* wells = m_host->layerNamed("Wells");
        QCOMPARE(m_host->qgisCanvas()->currentLayer(), wells);
        // Only the address is kept, since the layer is freed next.
        const quintptr gone = reinterpret_cast<quintptr>(wells);
        QgsProject::instance()->removeMapLayer(wells);
        QgsMapToolPan pan(m_host->qgisCanvas());
        m_host->qgisCanvas()->setMapTool(&pan);
        // After the switch to another tool, the canvas's current layer must not be the freed
        // layer's address.
        QVERIFY(reinterpret_cast<quintptr>(m_host->qgisCanvas()->currentLayer()) != gone);
        // Unset before pan goes out of scope.
        m_host->qgisCanvas()->unsetMapTool(&pan);
    }

    void previewsAreQgisSymbolPreviews()
    {
        m_host->addLibrary("Symbols", {{2, "3101", QColor(10, 200, 30)}});
        // addLibrary registered one library, so front is that library.
        const GXRefPtr<GXStyleDB> library = GXStyleSystem::instance.GetStyleDBs().front();
        QCOMPARE(library->GetName().toQString(), QStringLiteral("Symbols"));
        // Kind 2 is registered as a fill style only, so no point style has that name.
        QVERIFY(!library->FindStyle(GXStyle::ST_POINT, L"3101"));
        const GXRefPtr<GXStyle> style = library->FindStyle(GXStyle::ST_FILL, L"3101");
        QVERIFY(style);
        const QImage preview = VTSymbolUtils::symbolPreviewPixmap(style.get(), QSize(24, 24)).toImage();
        QCOMPARE(preview.size(), QSize(24, 24));
        // The centre pixel of the 24×24 preview shows the fill colour.
        QCOMPARE(QColor(preview.pixel(12, 12)), QColor(10, 200, 30));
    }

    void featureTablesOpenThroughOgr()
    {
        // writeGeoPackage takes file, layer name, layer type and codes; type 3 makes the line
        // layer Roads.
        const QString gpkg = m_host->writeGeoPackage("tables.gpkg", "Roads", 3, {"1"});
        // Type 0 makes Owners a table with no geometry.
        const QString table = m_host->writeGeoPackage("attributes.gpkg", "Owners", 0, {"1"});
        QString shape = QDir(m_host->dir()).filePath("Parcels.shp");
        {
            QgsVectorLayer source(gpkg + "|layername=Roads", "Roads", "ogr");
            QgsVectorFileWriter::SaveVectorOptions options;
            options.driverName = "ESRI Shapefile";
            // Copies Roads into a shapefile with QGIS's writer, to have a third format.
            QCOMPARE(QgsVectorFileWriter::writeAsVectorFormatV3(&source, shape, QgsProject::instance()->transformContext(),
                                                                options),
                     QgsVectorFileWriter::NoError);
        }
        QFile damaged(QDir(m_host->dir()).filePath("damaged.shp"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // Fifty arbitrary bytes that are no shapefile, so opening it must fail.
        damaged.write(QByteArray(50, '\x7f'));
        damaged.close();

        struct Case
        {
            QString path;
            bool opens;
            int tableType;
            QString name;
            int layerType;
        };
        // The GeoPackage line layer reports TT_SHAPE just as the shapefile does; a table with no
        // geometry reports TT_ATTRIBUTE and LT_UNKNOWN.
        const Case cases[] = {
            {shape, true, GXFeatureTable::TT_SHAPE, "Parcels", GXLayer::LT_POLYLINE},
            {gpkg, true, GXFeatureTable::TT_SHAPE, "Roads", GXLayer::LT_POLYLINE},
            {table, true, GXFeatureTable::TT_ATTRIBUTE, "Owners", GXLayer::LT_UNKNOWN},
            {damaged.fileName(), false, 0, {}, 0},
            {QDir(m_host->dir()).filePath("missing.shp"), false, 0, {}, 0},
        };
        for (const Case& c : cases) {
            // An empty pointer means the table did not open.
            const GXRefPtr<GXFeatureTable> opened = VtOperateFeatureTable::openFeaturetable(c.path, GXString());
            QVERIFY2(bool(opened) == c.opens, qPrintable(c.path));
            if (!opened)
                continue;
            QCOMPARE(opened->GetTableType(), c.tableType);
            QCOMPARE(opened->GetName().toQString(), c.name);
            QCOMPARE(opened->GetLayerType(), c.layerType);
            const GXRefPtr<GXFields> fields = opened->GetFields();
            // Each opened table exposes the CODE field.
            QVERIFY(fields->FindField(L"CODE") >= 0);
        }
    }

    void unloadingTheHostTakesBackWhatItRegistered()
    {
        m_host->addLibrary("Symbols", {{0, "1101", Qt::red}});
        openPanel(catalogue(captureClass("1101", "Well", 1, "Wells")));
        activate("1101[Well]");
        QVERIFY(m_host->qgisCanvas()->mapTool());
        // The panel goes before the host is unloaded.
        m_panel.reset();
        m_host->destroyHost();
        QVERIFY(!m_host->qgisCanvas()->mapTool());
        // Unloading takes back the tool command and every registered library, as well as the
        // canvas tool.
        QVERIFY(!GXCMDPool::GetInstance()->GetTool(L"VTObjects::GXToolSymbolicMapping"));
        QVERIFY(GXStyleSystem::instance.GetStyleDBs().empty());
        // The layer the activation made stays in the project.
        QVERIFY(m_host->layerNamed("Wells"));
    }

private:
    QgsMapCanvas* showCanvas()
    {
        QgsMapCanvas* canvas = m_host->qgisCanvas();
        canvas->show();
        // Only a warning: the tests that use the canvas fail on their own checks if it never
        // shows.
        if (!QTest::qWaitForWindowExposed(canvas))
            qWarning("the canvas was not exposed");
        return canvas;
    }

    void openPanel(const QByteArray& content)
    {
        // Opens a panel over the fixture with the catalogue written as Qgis.xml. A null panel
        // fails the calling test.
        m_panel = hosttest::openPanel(*m_host, "Qgis.xml", content);
        QVERIFY(m_panel);
    }

    // text names a class as "code[name]"; failure reports which one.
    void activate(const QString& text) { QVERIFY2(hosttest::activateClass(*m_panel, text), qPrintable(text)); }

    // Recreated by init for each test function.
    std::unique_ptr<QgisHostFixture> m_host;
    // Set by openPanel, and released in cleanup before m_host.
    std::unique_ptr<VTControlSymbolicMapping> m_panel;
};

int main(int argc, char** argv)
{
    tst_QgisHost test;
    return hosttest::runQgisTest(argc, argv, &test);
}

#include "tst_qgishost.moc"
