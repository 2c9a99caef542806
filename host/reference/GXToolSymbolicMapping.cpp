#include "GXToolSymbolicMapping.h"

#include "GXMap.h"
#include "VTReferenceMapCanvas.h"

#include <Qt>

namespace VTObjects {

GXToolSymbolicMapping::GXToolSymbolicMapping() : GXTool(GXString(SymbolicMappingToolName)) {}

void GXToolSymbolicMapping::SetAttributeValues(const GXAttributeValues& values)
{
    m_values = values;
    ++m_handOvers;
}

const GXAttributeValues& GXToolSymbolicMapping::GetAttributeValues() const { return m_values; }
int GXToolSymbolicMapping::GetAttributeValuesCount() const { return m_handOvers; }

void GXToolSymbolicMapping::OnActivate(GXToolBuddy* buddy)
{
    m_buddy = buddy;
    cancelSketch();
}

void GXToolSymbolicMapping::OnDeactivate()
{
    cancelSketch();
    m_buddy = nullptr;
}

const std::vector<GXPoint>& GXToolSymbolicMapping::GetSketch() const { return m_sketch; }
GXGeometry::GeometryType GXToolSymbolicMapping::GetSketchType() const { return m_sketchType; }
const GXPoint& GXToolSymbolicMapping::GetHoverPoint() const { return m_hover; }
int GXToolSymbolicMapping::GetCapturedCount() const { return m_captured; }

// The panel switches classes without switching the tool off, so the layer is
// looked up whenever a new shape starts rather than once at activation.
GXRefPtr<GXFeatureLayer> GXToolSymbolicMapping::captureLayer() const
{
    GXMapView* view = m_buddy ? m_buddy->GetMapView() : nullptr;
    GXMap* map = view ? view->GetMap() : nullptr;
    if (!map)
        return nullptr;
    const GXRefPtr<GXFeatureLayer> layer = map->GetCurrentLayer().dynamicCast<GXFeatureLayer>();
    return layer && layer->GetDatasource() ? layer : nullptr;
}

GXGeometry::GeometryType GXToolSymbolicMapping::geometryTypeOf(int layerType)
{
    switch (layerType) {
    case GXLayer::LT_POINT:
    case GXLayer::LT_MULTIPOINT:
        return GXGeometry::GT_POINT;
    case GXLayer::LT_POLYLINE:
        return GXGeometry::GT_POLYLINE;
    case GXLayer::LT_POLYGON:
        return GXGeometry::GT_POLYGON;
    default:
        return GXGeometry::GT_NULL;
    }
}

GXPoint GXToolSymbolicMapping::toMap(int x, int y) const
{
    // Only a map canvas knows its transform; any other buddy works in pixels.
    if (const auto* canvas = dynamic_cast<const VTReferenceMapCanvas*>(m_buddy)) {
        const QPointF p = canvas->toMap(QPointF(x, y));
        return {p.x(), p.y()};
    }
    return {static_cast<double>(x), static_cast<double>(y)};
}

void GXToolSymbolicMapping::OnMouseDown(int button, int x, int y)
{
    if (button != Qt::LeftButton || !m_buddy)
        return;
    const GXPoint point = toMap(x, y);
    m_hover = point;
    if (m_sketch.empty()) {
        m_sketchLayer = captureLayer();
        m_sketchType = m_sketchLayer ? geometryTypeOf(m_sketchLayer->GetLayerType()) : GXGeometry::GT_NULL;
        if (m_sketchType == GXGeometry::GT_NULL) {
            cancelSketch();
            return;
        }
    }
    if (m_sketchType == GXGeometry::GT_POINT) {
        addFeature(m_sketchLayer.get(), GXGeometry(GXGeometry::GT_POINT, {point}));
        cancelSketch();
        m_buddy->Refresh();
        return;
    }
    // A second press on the same spot (the first half of a double-click) adds nothing.
    if (!m_sketch.empty() && m_sketch.back().x == point.x && m_sketch.back().y == point.y)
        return;
    m_sketch.push_back(point);
    m_buddy->Refresh();
}

void GXToolSymbolicMapping::OnMouseMove(int x, int y)
{
    if (!m_buddy)
        return;
    m_hover = toMap(x, y);
    if (!m_sketch.empty())
        m_buddy->Refresh();
}

// Whether the press before a double-click reaches the tool depends on the
// window system; the double-click's point is added unless it is already the
// last vertex, so both ways give the same shape.
void GXToolSymbolicMapping::OnDoubleClick(int button, int x, int y)
{
    if (button != Qt::LeftButton || m_sketch.empty())
        return;
    const GXPoint point = toMap(x, y);
    if (m_sketch.back().x != point.x || m_sketch.back().y != point.y)
        m_sketch.push_back(point);
    finishSketch();
}

void GXToolSymbolicMapping::OnKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        finishSketch();
    else if (key == Qt::Key_Escape && !m_sketch.empty()) {
        cancelSketch();
        if (m_buddy)
            m_buddy->Refresh();
    }
}

// A line needs two vertices and an area three; with fewer the shape stays in
// progress, so a stray double-click does not throw away what was drawn.
void GXToolSymbolicMapping::finishSketch()
{
    const std::size_t needed = m_sketchType == GXGeometry::GT_POLYGON ? 3 : 2;
    if (!m_buddy || m_sketch.size() < needed || !m_sketchLayer)
        return;
    addFeature(m_sketchLayer.get(), GXGeometry(m_sketchType, m_sketch));
    cancelSketch();
    m_buddy->Refresh();
}

void GXToolSymbolicMapping::cancelSketch()
{
    m_sketch.clear();
    m_sketchLayer.reset();
    m_sketchType = GXGeometry::GT_NULL;
}

void GXToolSymbolicMapping::addFeature(GXFeatureLayer* layer, const GXGeometry& geometry)
{
    const GXRefPtr<GXFeatureTable> table = layer->GetDatasource();
    if (!table)
        return;
    GXRefPtr<GXFeature> feature(new GXFeature);
    feature->SetGeometry(geometry);
    for (const auto& entry : m_values)
        feature->SetValue(entry.first, GXVariant(entry.second));
    table->AddFeature(feature.get());
    ++m_captured;
}

} // namespace VTObjects
