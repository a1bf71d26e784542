#include "shadow_box.h"

#include "soft_shadow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pw {

double ShadowBox::coverage(double x, double from, double to, double sigma)
{
    if (sigma <= 0)
        return x >= from && x <= to ? 1.0 : 0.0;
    const double k = 1.0 / (sigma * std::numbers::sqrt2);
    return 0.5 * (std::erf((x - from) * k) - std::erf((x - to) * k));
}

namespace {
// Where to cut along one axis: every σ/2 across the 3σ either side of both
// edges (where the coverage bends), and nothing in between.
std::vector<double> cuts(double from, double to, double sigma)
{
    const double reach = 3 * sigma;
    constexpr int perEdge = 12;
    std::vector<double> at;
    at.reserve(2 * (perEdge + 1));
    for (double edge : {from, to}) {
        for (int i = 0; i <= perEdge; ++i)
            at.push_back(edge - reach + 2 * reach * i / perEdge);
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end(), [](double a, double b) { return std::abs(a - b) < 0.25; }), at.end());
    return at;
}
} // namespace

void ShadowBox::buildMesh(VertexMesh &mesh) const
{
    if (m_color.alpha() == 0)
        return;
    const QRectF box = boundingRect().translated(m_offsetX, m_offsetY);
    const double sigma = SoftShadow::sigmaForBlur(m_blur);
    if (sigma <= 0) {
        VertexMesh::Outline outline;
        VertexMesh::roundedOutline(outline, box, m_radius);
        mesh.fill(outline, m_color, true);
        return;
    }
    const std::vector<double> xs = cuts(box.left(), box.right(), sigma);
    const std::vector<double> ys = cuts(box.top(), box.bottom(), sigma);
    mesh.grid(xs, ys, [&](QPointF p) {
        QColor c = m_color;
        c.setAlphaF(float(m_color.alphaF() * coverage(p.x(), box.left(), box.right(), sigma) *
                          coverage(p.y(), box.top(), box.bottom(), sigma)));
        return c;
    });
}

} // namespace pw
