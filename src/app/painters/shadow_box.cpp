#include "shadow_box.h"

#include "soft_shadow.h"

#include <QPainter>
#include <QPainterPath>

namespace pw {

QRectF ShadowBox::contentRect() const
{
    if (boundingRect().isEmpty())
        return {};
    return SoftShadow::bounds(boundingRect(), {m_offsetX, m_offsetY}, m_blur);
}

void ShadowBox::paintContent(QPainter &painter) const
{
    QPainterPath shape;
    shape.addRoundedRect(boundingRect(), m_radius, m_radius);
    SoftShadow::paint(painter, shape, m_color, {m_offsetX, m_offsetY}, m_blur);
}

} // namespace pw
