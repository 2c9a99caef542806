#pragma once

#include "GXFeature.h"
#include "GXStyle.h"

#include <QPixmap>
#include <QPolygonF>
#include <QSize>

class QPainter;

/// Drawing of library symbols.
class VTHOST_EXPORT VTSymbolUtils
{
public:
    /// A pixmap of that size showing the symbol.
    static QPixmap symbolPreviewPixmap(VTObjects::GXStyle* style, const QSize& size);
    /// Draws a shape given in pixels with the style: a marker at each point,
    /// a line through them, or a filled ring.
    static void drawShape(QPainter& painter, VTObjects::GXStyle* style, VTObjects::GXGeometry::GeometryType type,
                          const QPolygonF& pixels);
};
