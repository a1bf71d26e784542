/*
 * Paints back to front over the whole box: a flat opaque fill, a three-stop vertical gradient,
 * then a translucent radial glow.
 */
#include "night_background.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

namespace pw {

void NightBackground::paint(QPainter &painter, const QSizeF &size)
{
    const QRectF box(QPointF(0, 0), size);
    painter.fillRect(box, QColor::fromRgba(night));
    QLinearGradient fall(0, 0, 0, size.height());
    fall.setColorAt(0.0, QColor::fromRgba(top));
    fall.setColorAt(0.4, QColor::fromRgba(middle));
    fall.setColorAt(1.0, QColor::fromRgba(bottom));
    painter.fillRect(box, fall);
    // Centre at relative (0, 1.05): 1.05 half-heights below the middle.
    const QPointF centre(size.width() / 2, size.height() / 2 * (1 + 1.05));
    // At 400 × 800 the centre is (200, 820) and the radius 360, so the glow reaches up to y = 460.
    const double radius = 0.9 * std::min(size.width(), size.height());
    if (radius <= 0)
        return;
    QRadialGradient rise(centre, radius);
    QColor gold = QColor::fromRgba(glow);
    rise.setColorAt(0.0, gold);
    // Zero alpha on the same colour fades the glow without changing its hue.
    gold.setAlpha(0);
    rise.setColorAt(1.0, gold);
    painter.fillRect(box, rise);
}

} // namespace pw
