/*
 * Draws the panel's picture in layers, each over the one before: the gradient fill, the glow, then
 * the border. The cached base class calls paintContent() only when it needs a new picture, and the
 * drawing stays within the item's box, which is the area the base caches.
 */
#include "gradient_panel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace pw {

void GradientPanel::paintContent(QPainter &painter) const
{
    const QRectF box = boundingRect();
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    QLinearGradient fill(box.topLeft(), m_diagonal ? box.bottomRight() : box.topRight());
    fill.setColorAt(0, m_start);
    fill.setColorAt(1, m_end);
    painter.fillPath(shape, fill);

    if (m_glow.alpha() > 0 && m_glowDiameter > 0) {
        // The glow's box starts `glowOverhang` beyond the top and right edges.
        const QRectF glowBox(box.right() + m_glowOverhang - m_glowDiameter, box.top() - m_glowOverhang, m_glowDiameter,
                             m_glowDiameter);
        QRadialGradient glow(glowBox.center(), m_glowDiameter / 2);
        glow.setColorAt(0, m_glow);
        // The rim keeps the glow's own colour and loses only its opacity.
        QColor clear = m_glow;
        clear.setAlpha(0);
        glow.setColorAt(1, clear);
        painter.save();
        // The clip lasts until restore(), so the border below is drawn without it.
        painter.setClipPath(shape);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(glowBox);
        painter.restore();
    }
    if (m_borderWidth > 0 && m_border.alpha() > 0) {
        // A pen straddles its path, so the path moves in by half the width: with a border of 2 and
        // a radius of 12 it lies 1 inside with a radius of 11, and the stroke's outer edge meets
        // the panel's.
        const qreal half = m_borderWidth / 2;
        painter.setPen(QPen(m_border, m_borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(half, half, -half, -half), m_radius - half, m_radius - half);
    }
}

} // namespace pw
