#pragma once

#include "VTMapCanvas.h"

/// The reference host's canvas: draws a map view's layers in map order through
/// their renderers and passes pointer input to its current tool. Dragging with
/// the middle or right button pans, the wheel zooms about the pointer, Home
/// shows everything, + and - zoom about the centre.
class VTHOST_EXPORT VTReferenceMapCanvas : public VTMapCanvas
{
public:
    explicit VTReferenceMapCanvas(QWidget* parent = nullptr);
    ~VTReferenceMapCanvas() override;

    /// Visible part of the map, in map units.
    QRectF extent() const;
    void setExtent(const QRectF& extent);
    /// Shows every feature of the map.
    void zoomToFullExtent();
    /// Zooms about a pixel: a factor below 1 zooms in.
    void zoomBy(double factor, const QPointF& anchorPixel);
    QPointF toMap(const QPointF& pixel) const;
    QPointF toScreen(const QPointF& mapPoint) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void drawLayers(QPainter& painter);
    void drawSketch(QPainter& painter);

    QRectF m_extent{0.0, 0.0, 1000.0, 1000.0};
    bool m_panning = false;
    QPointF m_panStart;
    QRectF m_panExtent;
};
