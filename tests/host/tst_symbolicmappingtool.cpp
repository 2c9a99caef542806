/*
 * Drives the symbolic-mapping tool through a TestHost's reference map canvas with simulated clicks
 * and keys, then reads back the features it wrote into an in-memory layer. init builds a fresh
 * host whose 400x400 canvas shows map extent 0 to 100 on both axes, so one map unit is four
 * pixels. Each test adds a memory layer as the map's current layer and then calls activate, which
 * hands the tool its attribute values and makes it the canvas tool. The tests cover placing
 * points, finishing and dropping lines and areas, which layer receives a shape, panning and
 * zooming, sketch drawing and how handed-over values are kept.
 */
#include "TestSupport.h"

#include <QTest>

#include <memory>

using namespace VTObjects;

Q_DECLARE_METATYPE(std::vector<QPointF>)

namespace {
// How a data row finishes a shape; the metatype declaration below lets it be a QTest column.
enum Finish { DoubleClick, Return };
}
Q_DECLARE_METATYPE(Finish)

class tst_SymbolicMappingTool : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by every init and destroyed by cleanup, after the layer reference is dropped.
    std::unique_ptr<testsupport::TestHost> m_host;
    GXRefPtr<GXFeatureLayer> m_layer;

    // The layer has only a CODE text field. It is added to the map and made current, which is
    // where the tool is expected to write.
    GXRefPtr<GXFeatureLayer> addCurrentLayer(int layerType)
    {
        GXRefPtr<GXFields> fields(new GXFields);
        fields->AddField(new GXField(L"CODE", GXField::FT_STRING));
        GXRefPtr<GXFeatureLayer> layer =
            GXFeatureLayer::CreateMemoryLayer(L"Capture", layerType, fields.get(), nullptr);
        m_host->m_map->AddLayer(layer.get());
        m_host->m_map->SetCurrentLayer(layer.get());
        return layer;
    }

    void activate()
    {
        // CODE 2101 matches the category used by the sketch-drawing test. WIDTH is not a field of
        // the layer, yet the point test expects features to return it.
        m_host->m_tool->SetAttributeValues({{GXString(L"CODE"), GXString(L"2101")}, {GXString(L"WIDTH"), GXString(L"12")}});
        m_host->m_canvas->SetCurrentTool(m_host->m_tool.get());
    }

    // Runs the layer's own query filter and collects every feature the cursor yields.
    std::vector<GXRefPtr<GXFeature>> features() const
    {
        std::vector<GXRefPtr<GXFeature>> all;
        const GXRefPtr<GXFeatureCursor> cursor =
            m_layer->Search(m_layer->query_filter().get()).dynamicCast<GXFeatureCursor>();
        while (const GXRefPtr<GXFeature> feature = cursor->NextFeature())
            all.push_back(feature);
        return all;
    }

    // Converts map coordinates to canvas pixels. With the 400-pixel, 100-unit view, map x 25 lands
    // on pixel x 100.
    QPoint pixel(const QPointF& mapPoint) const { return m_host->m_canvas->toScreen(mapPoint).toPoint(); }

    void click(const QPointF& mapPoint)
    {
        QTest::mouseClick(m_host->m_canvas.get(), Qt::LeftButton, Qt::NoModifier, pixel(mapPoint));
    }

private slots:
    void init()
    {
        m_host = std::make_unique<testsupport::TestHost>();
        m_host->m_canvas->resize(400, 400);
        m_host->m_canvas->setExtent(QRectF(0, 0, 100, 100));
    }
    void cleanup()
    {
        m_layer.reset();
        m_host.reset();
    }

    // Rounding to whole pixels moves a point by at most a fraction of a quarter map unit, which
    // the 0.5 tolerance allows.
    void aClickOnAPointLayerPlacesAPointWithTheHandedOverValues()
    {
        m_layer = addCurrentLayer(GXLayer::LT_POINT);
        activate();
        const int redraws = m_host->m_canvas->redrawRequestCount();
        click(QPointF(25, 75));
        const auto all = features();
        QCOMPARE(int(all.size()), 1);
        QCOMPARE(int(all[0]->GetGeometry().GetGeometryType()), int(GXGeometry::GT_POINT));
        QCOMPARE(int(all[0]->GetGeometry().GetPoints().size()), 1);
        QVERIFY(qAbs(all[0]->GetGeometry().GetPoints()[0].x - 25) < 0.5);
        QVERIFY(qAbs(all[0]->GetGeometry().GetPoints()[0].y - 75) < 0.5);
        GXVariant code, width;
        QVERIFY(all[0]->GetValue(L"CODE", code));
        QVERIFY(all[0]->GetValue(L"WIDTH", width));
        QCOMPARE(code.GetType(), GXVariant::VT_STRING);
        QCOMPARE(code.ToString().toQString(), QString("2101"));
        QCOMPARE(width.ToString().toQString(), QString("12"));
        // Capturing is expected to request at least one canvas redraw.
        QVERIFY(m_host->m_canvas->redrawRequestCount() > redraws);
    }

    void shapesFinishOnDoubleClickOrReturn_data()
    {
        QTest::addColumn<int>("layerType");
        QTest::addColumn<Finish>("finish");
        QTest::addColumn<int>("geometryType");
        QTest::newRow("line, double-click") << int(GXLayer::LT_POLYLINE) << DoubleClick << int(GXGeometry::GT_POLYLINE);
        QTest::newRow("line, Return") << int(GXLayer::LT_POLYLINE) << Return << int(GXGeometry::GT_POLYLINE);
        QTest::newRow("area, double-click") << int(GXLayer::LT_POLYGON) << DoubleClick << int(GXGeometry::GT_POLYGON);
        QTest::newRow("area, Return") << int(GXLayer::LT_POLYGON) << Return << int(GXGeometry::GT_POLYGON);
    }
    // Two single clicks and a finishing action, either a double-click or a click followed by
    // Return, must yield one shape of exactly three vertices and leave the sketch empty.
    void shapesFinishOnDoubleClickOrReturn()
    {
        QFETCH(int, layerType);
        QFETCH(Finish, finish);
        m_layer = addCurrentLayer(layerType);
        activate();
        click(QPointF(10, 10));
        click(QPointF(50, 10));
        if (finish == DoubleClick) {
            QTest::mouseDClick(m_host->m_canvas.get(), Qt::LeftButton, Qt::NoModifier, pixel(QPointF(50, 50)));
        } else {
            click(QPointF(50, 50));
            QTest::keyClick(m_host->m_canvas.get(), Qt::Key_Return);
        }
        const auto all = features();
        QCOMPARE(int(all.size()), 1);
        QTEST(int(all[0]->GetGeometry().GetGeometryType()), "geometryType");
        QCOMPARE(int(all[0]->GetGeometry().GetPoints().size()), 3);
        QVERIFY(m_host->m_tool->GetSketch().empty());
    }

    // Escape is expected to empty the sketch. Return afterwards must then have nothing to finish,
    // so no feature is written.
    void escapeDropsTheShapeInProgress()
    {
        m_layer = addCurrentLayer(GXLayer::LT_POLYLINE);
        activate();
        click(QPointF(10, 10));
        click(QPointF(50, 10));
        QCOMPARE(int(m_host->m_tool->GetSketch().size()), 2);
        QTest::keyClick(m_host->m_canvas.get(), Qt::Key_Escape);
        QVERIFY(m_host->m_tool->GetSketch().empty());
        QTest::keyClick(m_host->m_canvas.get(), Qt::Key_Return);
        QVERIFY(features().empty());
    }

    // Two vertices cannot finish an area, so the double-click only adds the second vertex and the
    // sketch keeps both. A third click and Return then finish it.
    void tooFewVerticesKeepTheShapeInProgress()
    {
        m_layer = addCurrentLayer(GXLayer::LT_POLYGON);
        activate();
        click(QPointF(10, 10));
        QTest::mouseDClick(m_host->m_canvas.get(), Qt::LeftButton, Qt::NoModifier, pixel(QPointF(50, 10)));
        QVERIFY(features().empty());
        QCOMPARE(int(m_host->m_tool->GetSketch().size()), 2);
        click(QPointF(50, 50));
        QTest::keyClick(m_host->m_canvas.get(), Qt::Key_Return);
        QCOMPARE(int(features().size()), 1);
    }

    // With no current layer, a click must neither write a feature nor start a sketch.
    void withoutACurrentFeatureLayerNothingIsCaptured()
    {
        m_layer = addCurrentLayer(GXLayer::LT_POINT);
        m_host->m_map->SetCurrentLayer(nullptr);
        activate();
        click(QPointF(25, 25));
        QVERIFY(features().empty());
        QVERIFY(m_host->m_tool->GetSketch().empty());
    }

    // The tool is activated while the first layer is current, and a second layer becomes current
    // before the click. The feature is expected in the second layer, and the first must stay
    // empty.
    void theLayerIsTheOneCurrentWhenAShapeStarts()
    {
        m_layer = addCurrentLayer(GXLayer::LT_POINT);
        activate();
        const GXRefPtr<GXFeatureLayer> first = m_layer;
        m_layer = addCurrentLayer(GXLayer::LT_POINT);
        click(QPointF(25, 25));
        QCOMPARE(int(features().size()), 1);
        QCOMPARE(first->GetDatasource()->GetFeatureCount(), 0LL);
    }

    // Right-button drags and the wheel must move the view without the tool capturing anything.
    void panningAndZoomingNeverReachTheTool()
    {
        m_layer = addCurrentLayer(GXLayer::LT_POINT);
        activate();
        VTReferenceMapCanvas* canvas = m_host->m_canvas.get();
        const QRectF before = canvas->extent();
        QTest::mousePress(canvas, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
        QMouseEvent move(QEvent::MouseMove, QPointF(240, 180), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::RightButton, Qt::NoModifier, QPoint(240, 180));
        QVERIFY(features().empty());
        // 4 pixels a map unit: the map moves with the pointer.
        QCOMPARE(canvas->extent().size(), before.size());
        // The drag of 40 pixels right and 20 pixels up equals 10 and 5 map units, and left and top
        // are each expected to fall by exactly that.
        QVERIFY(qAbs(canvas->extent().left() - (before.left() - 10)) < 1e-9);
        QVERIFY(qAbs(canvas->extent().top() - (before.top() - 5)) < 1e-9);

        // A wheel step up at pixel (100, 300) must zoom in while the map point under that pixel
        // stays put.
        const QPointF anchor = canvas->toMap(QPointF(100, 300));
        QWheelEvent wheel(QPointF(100, 300), canvas->mapToGlobal(QPoint(100, 300)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &wheel);
        QVERIFY(canvas->extent().width() < before.width());
        const QPointF after = canvas->toMap(QPointF(100, 300));
        QVERIFY(qAbs(after.x() - anchor.x()) < 1e-9 && qAbs(after.y() - anchor.y()) < 1e-9);
    }

    // The view is first moved far from both points, so only zoomToFullExtent can bring them back
    // into view.
    void zoomToExtentShowsEveryFeature()
    {
        m_layer = addCurrentLayer(GXLayer::LT_POINT);
        activate();
        click(QPointF(20, 30));
        click(QPointF(60, 80));
        m_host->m_canvas->setExtent(QRectF(500, 500, 10, 10));
        m_host->m_canvas->zoomToFullExtent();
        const QRectF extent = m_host->m_canvas->extent();
        QVERIFY(extent.contains(QPointF(20, 30)) || extent.contains(QPointF(20.2, 30.2)));
        QVERIFY(extent.left() < 20 && extent.right() > 60 && extent.top() < 30 && extent.bottom() > 80);
    }

    // A match-to-symbols renderer on CODE maps 2101, the value activate hands over, to a red line
    // of size 5. The unfinished sketch at map (30, 50) must already be drawn red, and the finished
    // feature must be too.
    void theSketchIsDrawnWithTheSymbolItWillGet()
    {
        m_layer = addCurrentLayer(GXLayer::LT_POLYLINE);
        GXRefPtr<GXStyle> red(new GXStyle(GXStyle::ST_LINE, L"2101"));
        red->SetColor(0xffff0000u);
        red->SetSize(5);
        GXRefPtr<GXMatchToSymbolsRender> render(new GXMatchToSymbolsRender(L"CODE"));
        render->AddCategory(L"2101", L"2101", red.get(), false, 0, 0);
        m_layer->SetSymbolRender(render.get());
        activate();
        click(QPointF(10, 50));
        click(QPointF(90, 50));
        const QImage image = m_host->m_canvas->grab().toImage();
        QCOMPARE(QColor(image.pixel(pixel(QPointF(30, 50)))), QColor(Qt::red));
        QTest::mouseDClick(m_host->m_canvas.get(), Qt::LeftButton, Qt::NoModifier, pixel(QPointF(90, 50)));
        const QImage drawn = m_host->m_canvas->grab().toImage();
        QCOMPARE(QColor(drawn.pixel(pixel(QPointF(30, 50)))), QColor(Qt::red));
    }

    // Two handovers are expected to count as 2, while only the second handover's single value is
    // kept.
    void valuesHandedOverAreCountedAndKept()
    {
        GXToolSymbolicMapping tool;
        QCOMPARE(tool.GetAttributeValuesCount(), 0);
        tool.SetAttributeValues({{GXString(L"A"), GXString(L"1")}});
        tool.SetAttributeValues({{GXString(L"B"), GXString(L"2")}});
        QCOMPARE(tool.GetAttributeValuesCount(), 2);
        QCOMPARE(int(tool.GetAttributeValues().size()), 1);
        QCOMPARE(tool.GetAttributeValues().begin()->second.toQString(), QString("2"));
    }
};

QTEST_MAIN(tst_SymbolicMappingTool)
#include "tst_symbolicmappingtool.moc"
