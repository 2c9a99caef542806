/*
 * Draws a transparent pixmap with a black cross at its centre, the code in blue near the top and
 * the name in red just above the centre line, both starting right of the cross.
 */
#include "VTMappingCursor.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

QPixmap drawMappingCursor(const QFont& font, const QString& code, const QString& name, qreal ratio)
{
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    // The half sizes come from the font: for example, texts 80 and 60 pixels wide give halfWidth
    // 85, and 16-pixel lines give halfHeight 37.
    const int halfWidth = qMax(metrics.horizontalAdvance(code), metrics.horizontalAdvance(name)) + 5;
    const int halfHeight = lineHeight + 5 + lineHeight;

    // The size is in device pixels and the ratio is set afterwards, so the painting below uses
    // logical coordinates; at ratio 2, a 170x74 picture has 340x148 pixels.
    QPixmap pixmap(QSize(2 * halfWidth, 2 * halfHeight) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawLine(halfWidth + 10, halfHeight, halfWidth - 10, halfHeight);
    painter.drawLine(halfWidth, halfHeight + 10, halfWidth, halfHeight - 10);
    painter.setPen(Qt::blue);
    painter.drawText(halfWidth + 5, lineHeight, code);
    painter.setPen(Qt::red);
    painter.drawText(halfWidth + 5, halfHeight - 5, name);
    return pixmap;
}
