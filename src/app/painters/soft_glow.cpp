/*
 * Builds the glow as ten nested bands of triangles, from transparent at the outer edge to full
 * strength inside, then one flat fill for the middle. Colour is blended linearly across each band,
 * so the falloff curve is sampled only at the ring edges.
 */
#include "soft_glow.h"

#include <algorithm>
#include <cmath>

namespace pw {

double SoftGlow::strength(double s, double length, double spread)
{
    if (s <= 0)
        return 0;
    const double x = length > 0 ? std::clamp(s / length, 0.0, 1.0) : 1.0;
    const double a = x * x * (3 - 2 * x);
    // Capped below a half so that 1 - 2 * lo cannot reach zero at spread 1. Halfway in with spread
    // 0, a and m are both 0.5 and the result is 0.25.
    const double lo = std::clamp(spread / 2, 0.0, 0.499);
    const double m = std::clamp((a - lo) / (1 - 2 * lo), 0.0, 1.0);
    return m * m;
}

void SoftGlow::buildMesh(VertexMesh &mesh) const
{
    if (m_color.alpha() == 0)
        return;
    const QSizeF box = size();
    const double g = std::max(0.0, double(m_glowRadius));
    const double corner = std::clamp(double(m_cornerRadius), 0.0, std::min(box.width(), box.height()) / 2 + g);
    const double reach = g + corner;
    const QRectF glow = QRectF(QPointF(0, 0), box).adjusted(-reach, -reach, reach, reach);
    const double inverse = 1 - m_spread;
    const double length = inverse * inverse * g + 2 * corner;
    const double half = std::min(glow.width(), glow.height()) / 2;
    // Past `deepest` the strength no longer changes: the middle is one fill.
    const double deepest = std::min(length > 0 ? length : 1.0, half);
    const double rounding = std::min(length, half);
    constexpr int rings = 10;
    auto colourAt = [&](double s) {
        QColor c = m_color;
        c.setAlphaF(float(m_color.alphaF() * strength(s, length, m_spread)));
        return c;
    };
    // One count for all rings, since band() draws nothing when its outlines differ in point count.
    const int segments = VertexMesh::cornerSegments(rounding);
    VertexMesh::Outline outer;
    VertexMesh::Outline inner;
    VertexMesh::roundedOutline(outer, glow, rounding, 0, segments);
    double s0 = 0;
    for (int i = 1; i <= rings; ++i) {
        const double s1 = deepest * i / rings;
        VertexMesh::roundedOutline(inner, glow, rounding, -s1, segments);
        mesh.band(outer, colourAt(s0), inner, colourAt(s1));
        std::swap(outer, inner);
        s0 = s1;
    }
    // Not smoothed, so the fill meets the last band without a fringe over it.
    mesh.fill(outer, colourAt(deepest), false);
}

} // namespace pw
