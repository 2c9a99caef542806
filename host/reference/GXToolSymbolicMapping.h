#pragma once

#include "GXFeature.h"
#include "GXLayer.h"
#include "GXTool.h"

#include <vector>

namespace VTObjects {

/// The host's symbolic-mapping tool: captures features into the map's current
/// layer. On a point layer a click places a point; on a line or area layer
/// clicks add vertices and a double-click or Return finishes the shape;
/// Escape drops the shape in progress. Every new feature receives the
/// attribute values handed over last.
class VTHOST_EXPORT GXToolSymbolicMapping : public GXTool
{
public:
    GXToolSymbolicMapping();

    void SetAttributeValues(const GXAttributeValues& values) override;
    /// The values handed over last.
    const GXAttributeValues& GetAttributeValues() const;
    /// How often values were handed over.
    int GetAttributeValuesCount() const;

    void OnActivate(GXToolBuddy* buddy) override;
    void OnDeactivate() override;
    void OnMouseDown(int button, int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnDoubleClick(int button, int x, int y) override;
    void OnKeyDown(int key) override;

    /// The vertices placed so far of the shape in progress, in map units.
    const std::vector<GXPoint>& GetSketch() const;
    /// The shape type of the shape in progress (GT_NULL when there is none).
    GXGeometry::GeometryType GetSketchType() const;
    /// Last pointer position over the canvas, in map units, for the rubber band.
    const GXPoint& GetHoverPoint() const;
    /// How many features the tool has added since it was made.
    int GetCapturedCount() const;

private:
    GXRefPtr<GXFeatureLayer> captureLayer() const;
    static GXGeometry::GeometryType geometryTypeOf(int layerType);
    GXPoint toMap(int x, int y) const;
    void finishSketch();
    void cancelSketch();
    void addFeature(GXFeatureLayer* layer, const GXGeometry& geometry);

    GXAttributeValues m_values;
    int m_handOvers = 0;
    // The canvas deactivates its tool before it goes, so this never dangles.
    GXToolBuddy* m_buddy = nullptr;
    GXRefPtr<GXFeatureLayer> m_sketchLayer;
    GXGeometry::GeometryType m_sketchType = GXGeometry::GT_NULL;
    std::vector<GXPoint> m_sketch;
    GXPoint m_hover;
    int m_captured = 0;
};

} // namespace VTObjects
