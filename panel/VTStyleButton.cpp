#include "VTStyleButton.h"

#include "VTSymbolUtils.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

VTStyleButton::VTStyleButton(const QString& code, const VTObjects::GXRefPtr<VTObjects::GXStyle>& style,
                             QWidget* parent)
    : QPushButton(parent), m_code(code), m_style(style)
{
    // The application's default font, not the button's: the palette may sit
    // in a widget with a smaller font, and the code must still fit.
    const QFontMetrics metrics{QFont()};
    setMinimumSize(metrics.horizontalAdvance(m_code) + 10, 40);
    setStyleSheet(QStringLiteral(
        "QPushButton{border: 0px;} QPushButton:hover{background-color:rgba(215,226,243,255);}"));
    setCursor(Qt::PointingHandCursor);
}

QString VTStyleButton::code() const { return m_code; }

VTObjects::GXRefPtr<VTObjects::GXStyle> VTStyleButton::style() const { return m_style; }

void VTStyleButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);

    QPainter painter(this);
    const int w = width();
    const int h = height();
    const QRectF previewRect(4, 2, w - 8, h - 15);
    // On a high-density screen the host draws the preview with as many
    // pixels as the screen shows there, so it is never scaled up.
    const qreal ratio = devicePixelRatioF();
    QPixmap preview = VTSymbolUtils::symbolPreviewPixmap(m_style.get(), QSize(w - 8, h - 15) * ratio);
    preview.setDevicePixelRatio(ratio);
    // Source and target of the same size: the host's preview is never scaled.
    painter.drawPixmap(previewRect, preview, QRectF(QPointF(0, 0), previewRect.size() * ratio));

    painter.setPen(Qt::blue);
    const QFontMetrics metrics{QFont()};
    painter.drawText((w - metrics.horizontalAdvance(m_code)) / 2, h - 1, m_code);
}
