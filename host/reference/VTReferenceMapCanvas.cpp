/*
 * Draws the map for the reference host: a light grid, then the feature layers bottom to top with
 * the styles their renderers give, then the shape the symbolic-mapping tool is drawing. The
 * visible extent in map units is turned into one transform used both to paint and to read mouse
 * positions. Middle or right drag pans, the wheel and the plus and minus keys zoom around a pixel,
 * Home zooms to all features, and the other mouse and key events go to the current tool. While a
 * shape is in progress, the tool asks for refreshes and this canvas reads the tool's sketch, hover
 * point and attribute values to draw the preview.
 */
#include "VTReferenceMapCanvas.h"

#include "GXToolSymbolicMapping.h"
#include "VTSymbolUtils.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace VTObjects;

VTReferenceMapCanvas::VTReferenceMapCanvas(QWidget* parent) : VTMapCanvas(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(false);
}

// The tool may still ask this canvas for its map while it lets go.
VTReferenceMapCanvas::~VTReferenceMapCanvas() { SetCurrentTool(nullptr); }

QRectF VTReferenceMapCanvas::extent() const { return m_extent; }

// An empty or inverted extent is ignored, which keeps the transform's scale finite; the repaint is
// scheduled either way.
void VTReferenceMapCanvas::setExtent(const QRectF& extent)
{
    if (extent.width() > 0.0 && extent.height() > 0.0)
        m_extent = extent;
    update();
}

void VTReferenceMapCanvas::zoomToFullExtent()
{
    GXMap* map = GetMapView() ? GetMapView()->GetMap() : nullptr;
    if (!map)
        return;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const GXRefPtr<GXLayer>& layer : map->GetLayers(true)) {
        const GXRefPtr<GXFeatureLayer> featureLayer = layer.dynamicCast<GXFeatureLayer>();
        if (!featureLayer)
            continue;
        const GXRefPtr<GXFeatureCursor> cursor = featureLayer->Search(featureLayer->query_filter().get())
                                                     .dynamicCast<GXFeatureCursor>();
        if (!cursor)
            continue;
        while (const GXRefPtr<GXFeature> feature = cursor->NextFeature()) {
            for (const GXPoint& p : feature->GetGeometry().GetPoints()) {
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        }
    }
    // No points were seen when min is still above max, for example a map with only empty layers;
    // the extent then stays as it is.
    if (minX > maxX)
        return;
    // The margin is a tenth of the larger side, at least 0.1: points spanning x 0..10 and y 0..4
    // give a margin of 1 and the extent -1..11 by -1..5.
    const double margin = std::max({maxX - minX, maxY - minY, 1.0}) * 0.1;
    setExtent(QRectF(QPointF(minX - margin, minY - margin), QPointF(maxX + margin, maxY + margin)));
}

namespace {

// One scale for both axes, so shapes keep their proportions; the extent is
// centred in the widget.
struct Transform
{
    double scale;
    double offsetX;
    double offsetY;
    double height;
};

// Widget sizes below one pixel count as one. For extent 0..100 by 0..50 in a 400x400 widget, scale
// is min(4, 8) = 4, offsetX is 0 and offsetY is (400 - 200) / 2 = 100, so map point (50, 25) lands
// at pixel (200, 200).
Transform transformFor(const QRectF& extent, const QSize& size)
{
    const double w = std::max(1, size.width());
    const double h = std::max(1, size.height());
    const double scale = std::min(w / extent.width(), h / extent.height());
    const double offsetX = (w - extent.width() * scale) / 2.0 - extent.left() * scale;
    const double offsetY = (h - extent.height() * scale) / 2.0 - extent.top() * scale;
    return {scale, offsetX, offsetY, h};
}

} // namespace

QPointF VTReferenceMapCanvas::toScreen(const QPointF& mapPoint) const
{
    const Transform t = transformFor(m_extent, size());
    // Map y grows upwards, screen y downwards.
    return {mapPoint.x() * t.scale + t.offsetX, t.height - (mapPoint.y() * t.scale + t.offsetY)};
}

QPointF VTReferenceMapCanvas::toMap(const QPointF& pixel) const
{
    const Transform t = transformFor(m_extent, size());
    // The exact inverse of toScreen, so a click maps back to the map point drawn under it.
    return {(pixel.x() - t.offsetX) / t.scale, ((t.height - pixel.y()) - t.offsetY) / t.scale};
}

namespace {

// The style a layer's renderer gives each feature; a layer without a
// renderer draws with its own default style. The renderer is looked at once
// per layer, so drawing a feature costs only its own value lookup.
class LayerStyler
{
public:
    // m_render is declared before m_categorized and so is set first; holding the renderer keeps
    // the object that m_categorized points into alive for the styler's life.
    explicit LayerStyler(const GXFeatureLayer& layer)
        : m_render(layer.GetRender()), m_categorized(dynamic_cast<const GXCategorizedSymbolRender*>(m_render.get()))
    {
        if (m_categorized)
            m_expression = m_categorized->GetExpression();
        else if (const auto* simple = dynamic_cast<const GXSimpleRender*>(m_render.get()))
            m_fixed = simple->GetStyle();
        else
            m_fixed = layer.GetDefaultStyle();
    }

    GXRefPtr<GXStyle> styleFor(const GXFeature& feature) const
    {
        // Simple renderers and layers without a renderer give every feature the same style, found
        // once in the constructor.
        if (!m_categorized)
            return m_fixed;
        GXVariant value;
        feature.GetValue(m_expression, value);
        GXString text = value.ToString();
        // The value is looked up as trimmed text; a value matching no category gives a null style
        // and the caller skips the feature.
        return m_categorized->StyleForValue(text.trim());
    }

private:
    GXRefPtr<GXRender> m_render;
    const GXCategorizedSymbolRender* m_categorized;
    GXString m_expression;
    GXRefPtr<GXStyle> m_fixed;
};

// Grid lines every 1, 2 or 5 times a power of ten map units, about 80 pixels apart.
double gridStep(double unitsPerPixel)
{
    // For 0.3 units per pixel, raw is 24 and power 10; 10 and 20 fall short, so the step is 50.
    // For 1 unit per pixel, raw is 80 and none of 10, 20, 50 reaches it, so the step is 100.
    const double raw = unitsPerPixel * 80.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw)
            return m * power;
    }
    return 10.0 * power;
}

} // namespace

void VTReferenceMapCanvas::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QPointF topLeft = toMap(QPointF(0, 0));
    const QPointF bottomRight = toMap(QPointF(width(), height()));
    // A zero or non-finite width in map units gives a step of zero or not a number, which the
    // check below turns into no grid at all.
    const double step = gridStep((bottomRight.x() - topLeft.x()) / std::max(1, width()));
    if (std::isfinite(step) && step > 0.0) {
        painter.setPen(QPen(QColor(235, 238, 242), 1.0));
        // Starting at the next multiple of the step puts the lines on round map values.
        for (double x = std::ceil(topLeft.x() / step) * step; x < bottomRight.x(); x += step) {
            const double pixelX = toScreen(QPointF(x, 0)).x();
            painter.drawLine(QPointF(pixelX, 0), QPointF(pixelX, height()));
        }
        // Pixel row 0 is the top of the map, so bottomRight holds the smallest visible map y and
        // the loop climbs from there up to topLeft.
        for (double y = std::ceil(bottomRight.y() / step) * step; y < topLeft.y(); y += step) {
            const double pixelY = toScreen(QPointF(0, y)).y();
            painter.drawLine(QPointF(0, pixelY), QPointF(width(), pixelY));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawLayers(painter);
    drawSketch(painter);
}

void VTReferenceMapCanvas::drawLayers(QPainter& painter)
{
    GXMap* map = GetMapView() ? GetMapView()->GetMap() : nullptr;
    if (!map)
        return;
    // The map gives its layers top first; the top one is painted last.
    const std::vector<GXRefPtr<GXLayer>> layers = map->GetLayers(true);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const GXRefPtr<GXFeatureLayer> featureLayer = it->dynamicCast<GXFeatureLayer>();
        if (!featureLayer)
            continue;
        const GXRefPtr<GXFeatureCursor> cursor = featureLayer->Search(featureLayer->query_filter().get())
                                                     .dynamicCast<GXFeatureCursor>();
        if (!cursor)
            continue;
        const LayerStyler styler(*featureLayer);
        while (const GXRefPtr<GXFeature> feature = cursor->NextFeature()) {
            const GXRefPtr<GXStyle> style = styler.styleFor(*feature);
            if (!style)
                continue;
            QPolygonF pixels;
            for (const GXPoint& p : feature->GetGeometry().GetPoints())
                pixels << toScreen(QPointF(p.x, p.y));
            VTSymbolUtils::drawShape(painter, style.get(), feature->GetGeometry().GetGeometryType(), pixels);
        }
    }
}

// The shape in progress is drawn with the symbol it will get, then its
// vertices and the rubber band to the pointer on top.
void VTReferenceMapCanvas::drawSketch(QPainter& painter)
{
    const auto* tool = dynamic_cast<const GXToolSymbolicMapping*>(getMapTool());
    if (!tool || tool->GetSketch().empty())
        return;
    QPolygonF pixels;
    for (const GXPoint& p : tool->GetSketch())
        pixels << toScreen(QPointF(p.x, p.y));
    const QPointF hover = toScreen(QPointF(tool->GetHoverPoint().x, tool->GetHoverPoint().y));
    GXMap* map = GetMapView() ? GetMapView()->GetMap() : nullptr;
    const GXRefPtr<GXFeatureLayer> layer =
        map ? map->GetCurrentLayer().dynamicCast<GXFeatureLayer>() : GXRefPtr<GXFeatureLayer>();
    // A one-vertex sketch has no shape to draw yet, only its vertex handle and the rubber band.
    if (layer && pixels.size() > 1) {
        // The preview feature carries the values handed to the tool, so a categorized layer shows
        // the symbol the finished feature will get.
        GXRefPtr<GXFeature> preview(new GXFeature);
        for (const auto& entry : tool->GetAttributeValues())
            preview->SetValue(entry.first, GXVariant(entry.second));
        if (const GXRefPtr<GXStyle> style = LayerStyler(*layer).styleFor(*preview))
            VTSymbolUtils::drawShape(painter, style.get(), tool->GetSketchType(), pixels);
    }
    // save and restore keep the dashed pen and white brush from leaking into later painting.
    painter.save();
    painter.setPen(QPen(QColor(40, 40, 40), 1.0, Qt::DashLine));
    painter.drawLine(pixels.last(), hover);
    // An area's rubber band also closes back to the first vertex, showing the ring as it will be.
    if (tool->GetSketchType() == GXGeometry::GT_POLYGON && pixels.size() > 1)
        painter.drawLine(hover, pixels.first());
    painter.setPen(QPen(QColor(40, 40, 40), 1.0));
    painter.setBrush(Qt::white);
    for (const QPointF& p : pixels)
        painter.drawRect(QRectF(p.x() - 3, p.y() - 3, 6, 6));
    painter.restore();
}

void VTReferenceMapCanvas::mousePressEvent(QMouseEvent* event)
{
    // Middle and right presses start panning and never reach the tool, so a drag can move the map
    // while a shape is still in progress.
    if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton) {
        m_panning = true;
        // The press position and the extent at the press are kept so that each move is measured
        // from the start, not from the previous move.
        m_panStart = event->localPos();
        m_panExtent = m_extent;
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (GXTool* tool = getMapTool())
        tool->OnMouseDown(static_cast<int>(event->button()), event->pos().x(), event->pos().y());
}

void VTReferenceMapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panning) {
        // Panning only translates the extent, so a pixel difference maps to
        // the same map difference now as at the press.
        const QPointF startMap = toMap(m_panStart);
        const QPointF nowMap = toMap(event->localPos());
        setExtent(m_panExtent.translated(startMap - nowMap));
        return;
    }
    if (GXTool* tool = getMapTool())
        tool->OnMouseMove(event->pos().x(), event->pos().y());
}

void VTReferenceMapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the buttons that can start a pan end it; a left release during a pan leaves it running.
    if (m_panning && (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton)) {
        m_panning = false;
        unsetCursor();
    }
}

void VTReferenceMapCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only left double-clicks reach the tool, since the other buttons are for panning.
    if (event->button() != Qt::LeftButton)
        return;
    if (GXTool* tool = getMapTool())
        tool->OnDoubleClick(static_cast<int>(event->button()), event->pos().x(), event->pos().y());
}

void VTReferenceMapCanvas::keyPressEvent(QKeyEvent* event)
{
    // Home, plus and minus are used by the canvas itself and never reach the tool.
    switch (event->key()) {
    case Qt::Key_Home:
        zoomToFullExtent();
        return;
    case Qt::Key_Plus:
        zoomBy(0.8, QPointF(width() / 2.0, height() / 2.0));
        return;
    case Qt::Key_Minus:
        zoomBy(1.25, QPointF(width() / 2.0, height() / 2.0));
        return;
    default:
        break;
    }
    if (GXTool* tool = getMapTool())
        tool->OnKeyDown(event->key());
    else
        QWidget::keyPressEvent(event);
}

void VTReferenceMapCanvas::zoomBy(double factor, const QPointF& anchorPixel)
{
    // Written as !(factor > 0.0) so that zero, negative and NaN factors are all rejected.
    if (!(factor > 0.0) || !std::isfinite(factor))
        return;
    const QPointF anchor = toMap(anchorPixel);
    const QRectF e = m_extent;
    // The anchor keeps its map position: extent 0..100 zoomed by 0.8 about x = 50 becomes 10..90.
    const QRectF zoomed(anchor.x() - (anchor.x() - e.left()) * factor, anchor.y() - (anchor.y() - e.top()) * factor,
                        e.width() * factor, e.height() * factor);
    // Keep the transform away from the ends of double's range.
    if (zoomed.width() < 1e-6 || zoomed.width() > 1e12)
        return;
    setExtent(zoomed);
}

void VTReferenceMapCanvas::wheelEvent(QWheelEvent* event)
{
    // Wheel events with no vertical part, such as sideways scrolling, leave the extent alone.
    if (event->angleDelta().y() == 0)
        return;
    zoomBy(event->angleDelta().y() > 0 ? 0.8 : 1.25, event->position());
}
