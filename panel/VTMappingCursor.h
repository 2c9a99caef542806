#pragma once

#include <QPixmap>
#include <QString>

class QFont;

/// The cursor picture of an activated class: a black cross at its centre, the
/// code in blue above and right of it, the name in red below the code, in the
/// font given; drawn with ratio device pixels to a logical pixel.
QPixmap drawMappingCursor(const QFont& font, const QString& code, const QString& name, qreal ratio);
