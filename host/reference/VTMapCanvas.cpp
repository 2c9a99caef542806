/*
 * Draws the map's feature layers on a plain QWidget and passes mouse and key events to the current
 * tool, with the canvas as the tool's buddy. The visible map area is kept as an extent in map
 * units; toScreen and toMap turn it into one shared transform, so painting and tools agree on
 * where a map point sits. SetCurrentTool deactivates the old tool before activating the new one,
 * and the destructor deactivates whatever tool is left. Refresh counts each redraw request before
 * scheduling a repaint.
 */
#include "VTMapCanvas.h"

#include "VTMapInfoProvider.h"
#include "VTSymbolUtils.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <limits>

using namespace VTObjects;

VTMapInfoProvider::~VTMapInfoProvider() = default;

VTMapCanvas::VTMapCanvas(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(false);
}

// Deactivating here lets the tool drop its buddy pointer before the canvas goes.
VTMapCanvas::~VTMapCanvas()
{
    if (m_tool)
        m_tool->OnDeactivate();
}

int VTMapCanvas::getMode() const { return m_mode; }
void VTMapCanvas::setMode(int mode) { m_mode = mode; }
GXTool* VTMapCanvas::getMapTool() const { return m_tool.get(); }
GXMapView* VTMapCanvas::GetMapView() { return m_view.get(); }
void VTMapCanvas::setMapView(GXMapView* view) { m_view = view; }
int VTMapCanvas::redrawRequestCount() const { return m_redrawRequests; }

void VTMapCanvas::SetCurrentTool(GXTool* tool)
{
    // Setting the same tool again returns early, so it is not deactivated and reactivated.
    if (m_tool.get() == tool)
        return;
    if (m_tool)
        m_tool->OnDeactivate();
    m_tool = tool;
    if (m_tool)
        m_tool->OnActivate(this);
}

void VTMapCanvas::Refresh()
{
    // The count lets redrawRequestCount tell how many repaints tools asked for, separate from Qt's
    // own repaints.
    ++m_redrawRequests;
    update();
}

QRectF VTMapCanvas::extent() const { return m_extent; }

void VTMapCanvas::setExtent(const QRectF& extent)
{
    // An empty or inverted extent is ignored, which keeps the transform's scale finite; the
    // repaint is scheduled either way.
    if (extent.width() > 0.0 && extent.height() > 0.0)
        m_extent = extent;
    update();
}

void VTMapCanvas::zoomToFullExtent()
{
    GXMap* map = m_view ? m_view->GetMap() : nullptr;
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
    // give a margin of 1 and the extent -1..11 by -1..5, while a single point gets a 0.2-wide box
    // around it.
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

// Widget sizes below one pixel count as one, so the division never uses zero. For extent 0..100 by
// 0..50 in a 400x400 widget, scale is min(4, 8) = 4, offsetX is 0 and offsetY is (400 - 200) / 2 =
// 100.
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

QPointF VTMapCanvas::toScreen(const QPointF& mapPoint) const
{
    const Transform t = transformFor(m_extent, size());
    // Map y grows upwards, screen y downwards.
    return {mapPoint.x() * t.scale + t.offsetX, t.height - (mapPoint.y() * t.scale + t.offsetY)};
}

QPointF VTMapCanvas::toMap(const QPointF& pixel) const
{
    const Transform t = transformFor(m_extent, size());
    // The exact inverse of toScreen: with the numbers above, pixel (200, 200) gives map point (50,
    // 25).
    return {(pixel.x() - t.offsetX) / t.scale, ((t.height - pixel.y()) - t.offsetY) / t.scale};
}

void VTMapCanvas::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    GXMap* map = m_view ? m_view->GetMap() : nullptr;
    if (!map)
        return;
    for (const GXRefPtr<GXLayer>& layer : map->GetLayers(true)) {
        const GXRefPtr<GXFeatureLayer> featureLayer = layer.dynamicCast<GXFeatureLayer>();
        if (!featureLayer)
            continue;
        const GXRefPtr<GXCategorizedSymbolRender> categorized =
            featureLayer->GetRender().dynamicCast<GXCategorizedSymbolRender>();
        const GXRefPtr<GXSimpleRender> simple = featureLayer->GetRender().dynamicCast<GXSimpleRender>();
        const GXRefPtr<GXFeatureCursor> cursor = featureLayer->Search(featureLayer->query_filter().get())
                                                     .dynamicCast<GXFeatureCursor>();
        if (!cursor)
            continue;
        while (const GXRefPtr<GXFeature> feature = cursor->NextFeature()) {
            GXRefPtr<GXStyle> style;
            // A categorized renderer picks the style by the feature's value as trimmed text; a
            // feature whose value matches no category gets no style and is not drawn.
            if (categorized) {
                GXVariant value;
                feature->GetValue(categorized->GetExpression(), value);
                GXString text = value.ToString();
                style = categorized->StyleForValue(text.trim());
            } else if (simple) {
                style = simple->GetStyle();
            } else {
                style = featureLayer->GetDefaultStyle();
            }
            if (!style)
                continue;
            QPolygonF pixels;
            for (const GXPoint& p : feature->GetGeometry().GetPoints())
                pixels << toScreen(QPointF(p.x, p.y));
            VTSymbolUtils::drawShape(painter, style.get(), feature->GetGeometry().GetGeometryType(), pixels);
        }
    }
}

void VTMapCanvas::mousePressEvent(QMouseEvent* event)
{
    if (m_tool)
        m_tool->OnMouseDown(static_cast<int>(event->button()), event->pos().x(), event->pos().y());
}

void VTMapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tool)
        m_tool->OnMouseMove(event->pos().x(), event->pos().y());
}

void VTMapCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_tool)
        m_tool->OnDoubleClick(static_cast<int>(event->button()), event->pos().x(), event->pos().y());
}

void VTMapCanvas::keyPressEvent(QKeyEvent* event)
{
    if (m_tool)
        m_tool->OnKeyDown(event->key());
    else
        QWidget::keyPressEvent(event);
}

void VTMapCanvas::wheelEvent(QWheelEvent* event)
{
    const QPointF anchor = toMap(event->position());
    // A wheel turned forwards shrinks the extent to 0.8 of its size (zoom in), anything else grows
    // it by 1.25; the map point under the pointer keeps its place along x.
    const double factor = event->angleDelta().y() > 0 ? 0.8 : 1.25;
    const QRectF e = m_extent;
    setExtent(QRectF(anchor.x() - (anchor.x() - e.left()) * factor, anchor.y() - (anchor.y() - e.top()) * factor,
                     e.width() * factor, e.height() * factor));
}
