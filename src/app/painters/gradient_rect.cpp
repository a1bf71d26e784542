#include "gradient_rect.h"

#include <algorithm>

namespace pw {

QColor GradientRect::colourAt(QPointF p, const QSizeF &size, const QColor &from, const QColor &to, bool diagonal)
{
    const double w = size.width();
    const double h = diagonal ? size.height() : 0;
    const double length2 = w * w + h * h;
    const double t = length2 > 0 ? std::clamp((p.x() * w + p.y() * h) / length2, 0.0, 1.0) : 0.0;
    auto mix = [t](float a, float b) { return a + float(t) * (b - a); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

void GradientRect::buildMesh(VertexMesh &mesh) const
{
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

} // namespace pw
