/*
 * Draws a gradient box with its shadow and border in two ways: buildMesh() makes vertices for the
 * scene graph, and paint() does the same with a QPainter. Both take the shadow from shadowLayer()
 * and go from shadow to fill to border, so a change to the look in one needs its match in the
 * other. paintedRect() reports the area the result covers, the shadow included.
 */
#include "gradient_rect.h"

#include "soft_shadow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace pw {

QColor GradientRect::colourAt(QPointF p, const QSizeF &size, const QColor &from, const QColor &to, bool diagonal)
{
    const double w = size.width();
    // A height of zero drops y from the projection, which leaves a left-to-right gradient.
    const double h = diagonal ? size.height() : 0;
    const double length2 = w * w + h * h;
    // In a box of 100 by 50 the top-right corner gives 100 * 100 / 12500 = 0.8 and the centre 0.5.
    // An empty box would divide by zero, so it takes the start colour.
    const double t = length2 > 0 ? std::clamp((p.x() * w + p.y() * h) / length2, 0.0, 1.0) : 0.0;
    auto mix = [t](float a, float b) { return a + float(t) * (b - a); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

std::optional<Shadow::Layer> GradientRect::shadowLayer() const
{
    if (m_shadowColor.alpha() == 0)
        return std::nullopt;
    const QRectF box(QPointF(0, 0), size());
    const qreal s = m_shadowSpread;
    // A box of 100 by 40 with a spread of 4 and an offset of 6 casts a shadow from -4 to 104
    // across and 2 to 50 down, its radius grown by 4.
    return Shadow::Layer{box.adjusted(-s, -s, s, s).translated(0, m_shadowOffsetY), m_radius + s,
                         std::max(0.0, double(m_shadowBlur)), m_shadowColor};
}

QRectF GradientRect::paintedRect() const
{
    QRectF area = boundingRect();
    if (const auto layer = shadowLayer(); layer && !layer->box.isEmpty())
        area |= SoftShadow::bounds(layer->box, {0, 0}, layer->blur);
    return area;
}

void GradientRect::buildMesh(VertexMesh &mesh) const
{
    // Added first so that the box lies over its shadow.
    if (const auto layer = shadowLayer())
        Shadow::addLayer(mesh, *layer);
    const QSizeF size = this->size();
    const QRectF box(QPointF(0, 0), size);
    VertexMesh::Outline outline;
    VertexMesh::roundedOutline(outline, box, m_radius);
    if (m_from == m_to)
        mesh.fill(outline, m_from, antialiasing());
    else
        mesh.fill(
            outline, [&](QPointF p) { return colourAt(p, size, m_from, m_to, m_diagonal); }, antialiasing());
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0)
        mesh.stroke(outline, m_borderWidth, m_borderColor);
}

void GradientRect::paint(QPainter &painter) const
{
    if (const auto layer = shadowLayer())
        Shadow::paintLayer(painter, *layer);
    const QRectF box(QPointF(0, 0), size());
    // At most half the shorter side: a radius of 30 on a box of 100 by 40 becomes 20, which makes
    // round ends.
    const double radius = std::clamp(double(m_radius), 0.0, std::min(box.width(), box.height()) / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    if (m_from == m_to) {
        painter.fillPath(shape, m_from);
    } else {
        QLinearGradient fill(box.topLeft(), m_diagonal ? box.bottomRight() : box.topRight());
        fill.setColorAt(0, m_from);
        fill.setColorAt(1, m_to);
        painter.fillPath(shape, fill);
    }
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        // The inner edge is the outline moved in: its corners keep their
        // centres, so a sharp corner keeps the border's width on both sides.
        const double w = m_borderWidth;
        // A painter path fills by the odd-even rule, so adding the inner box to the outer one
        // leaves only the ring between them.
        QPainterPath band = shape;
        const double inner = std::max(0.0, radius - w);
        band.addRoundedRect(box.adjusted(w, w, -w, -w), inner, inner);
        painter.fillPath(band, m_borderColor);
    }
}

} // namespace pw
