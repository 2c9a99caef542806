/*
 * Draws style symbols with QPainter, both for map features and for small preview images. drawShape
 * chooses marker, line or area drawing from the geometry type and the style kind. The helpers turn
 * a style's colour, size and pattern number into Qt pens, brushes and marker outlines.
 * symbolPreviewPixmap builds a sample geometry for a style and draws it through drawShape.
 */
#include "VTSymbolUtils.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace VTObjects;

namespace {

QColor colorOf(unsigned int argb) { return QColor::fromRgba(argb); }

// Marker shapes by pattern: 0 circle, 1 square, 2 triangle, 3 cross, 4 star.
void drawMarker(QPainter& painter, const GXStyle& style, const QPointF& at)
{
    // The radius is half the size but never below 2 pixels, so size 8 gives radius 4, and any size
    // below 4 still draws a marker of radius 2.
    const double r = std::max(2.0, style.GetSize() / 2.0);
    painter.setPen(QPen(colorOf(style.GetOutlineColor()), 1.0));
    painter.setBrush(colorOf(style.GetColor()));
    switch (style.GetPattern()) {
    case 1:
        painter.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
        break;
    case 2:
        painter.drawPolygon(QPolygonF() << QPointF(at.x(), at.y() - r) << QPointF(at.x() + r, at.y() + r)
                                        << QPointF(at.x() - r, at.y() + r));
        break;
    case 3:
        // The cross has no interior, so its arms are drawn in the fill colour and the outline
        // colour goes unused.
        painter.setPen(QPen(colorOf(style.GetColor()), 2.0));
        painter.drawLine(QPointF(at.x() - r, at.y()), QPointF(at.x() + r, at.y()));
        painter.drawLine(QPointF(at.x(), at.y() - r), QPointF(at.x(), at.y() + r));
        break;
    case 4: {
        QPolygonF star;
        // Ten vertices alternate between the full radius and r/2.2, starting straight up and
        // stepping a tenth of a turn each time, which gives a five-pointed star.
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 == 0 ? r : r / 2.2;
            const double angle = -3.14159265358979323846 / 2 + i * 3.14159265358979323846 / 5;
            star << QPointF(at.x() + radius * std::cos(angle), at.y() + radius * std::sin(angle));
        }
        painter.drawPolygon(star);
        break;
    }
    default:
        painter.drawEllipse(at, r, r);
        break;
    }
}

// Line dash by pattern: 0 solid, 1 dash, 2 dot, 3 dash-dot.
QPen linePen(const GXStyle& style)
{
    static const Qt::PenStyle dashes[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
    const int pattern = style.GetPattern();
    QPen pen(colorOf(style.GetColor()), std::max(1.0, style.GetSize()));
    // Pattern numbers outside 0 to 3, which the library file accepts as plain numbers, fall back
    // to a solid line.
    pen.setStyle(pattern >= 0 && pattern < 4 ? dashes[pattern] : Qt::SolidLine);
    // Flat caps keep the stroke from reaching past the end vertices.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Fill by pattern: 0 solid, 1 diagonal hatch, 2 cross hatch, 3 horizontal hatch.
QBrush fillBrush(const GXStyle& style)
{
    static const Qt::BrushStyle brushes[] = {Qt::SolidPattern, Qt::BDiagPattern, Qt::DiagCrossPattern,
                                             Qt::HorPattern};
    const int pattern = style.GetPattern();
    return QBrush(colorOf(style.GetColor()), pattern >= 0 && pattern < 4 ? brushes[pattern] : Qt::SolidPattern);
}

} // namespace

void VTSymbolUtils::drawShape(QPainter& painter, GXStyle* style, GXGeometry::GeometryType type,
                              const QPolygonF& pixels)
{
    // Nothing is drawn for a null style or an empty pixel list.
    if (!style || pixels.isEmpty())
        return;
    // save and restore leave the caller's pen and brush as they were.
    painter.save();
    // Points win over lines, and lines over areas: a point style on a line or polygon draws a
    // marker at each vertex, and a line style on a polygon draws an open polyline.
    if (type == GXGeometry::GT_POINT || style->GetStyleType() == GXStyle::ST_POINT) {
        for (const QPointF& p : pixels)
            drawMarker(painter, *style, p);
    } else if (type == GXGeometry::GT_POLYLINE || style->GetStyleType() == GXStyle::ST_LINE) {
        painter.setPen(linePen(*style));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(pixels);
    } else {
        // Areas are outlined in the outline colour, using the style size as the pen width, with a
        // minimum of 1.
        painter.setPen(QPen(colorOf(style->GetOutlineColor()), std::max(1.0, style->GetSize())));
        painter.setBrush(fillBrush(*style));
        painter.drawPolygon(pixels);
    }
    painter.restore();
}

// The preview draws through drawShape, as the canvas does, so a button shows
// the symbol a captured feature gets; only symbols larger than the preview are
// shrunk to fit it whole.
QPixmap VTSymbolUtils::symbolPreviewPixmap(GXStyle* style, const QSize& size)
{
    // expandedTo keeps the pixmap at least 1 by 1, so an empty requested size still gives a usable
    // image.
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    if (!style)
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A 3-pixel margin leaves an 18 by 18 box in a 24 by 24 preview, so a point style of size 30
    // is drawn at size 18.
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(pixmap.size())).adjusted(3, 3, -3, -3);
    const double room = std::max(1.0, std::min(box.width(), box.height()));
    GXRefPtr<GXStyle> shown(style);
    // Fill sizes are outline widths, so they are not shrunk.
    if (style->GetStyleType() != GXStyle::ST_FILL && style->GetSize() > room) {
        // The clone carries the reduced size, so the library's own style keeps its size.
        shown = style->Clone();
        shown->SetSize(room);
    }
    switch (style->GetStyleType()) {
    case GXStyle::ST_POINT:
        drawShape(painter, shown.get(), GXGeometry::GT_POINT, QPolygonF() << box.center());
        break;
    case GXStyle::ST_LINE:
        drawShape(painter, shown.get(), GXGeometry::GT_POLYLINE,
                  QPolygonF() << QPointF(box.left(), box.center().y()) << QPointF(box.right(), box.center().y()));
        break;
    default:
        drawShape(painter, shown.get(), GXGeometry::GT_POLYGON, QPolygonF(box));
        break;
    }
    return pixmap;
}
