/*
 * Draws one blurred, optionally rounded box as a mesh. buildMesh moves the box by the offset and
 * turns the blur into a sigma; cuts() places the grid lines along each axis, and strength() gives
 * the share of the colour at a point, using coverage() across each row. A sigma of zero skips the
 * grid and fills the outline instead.
 */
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
    // An interval narrow against σ never reaches 1: one 2σ wide peaks at about 0.68 in its middle.
    return 0.5 * (std::erf((x - from) * k) - std::erf((x - to) * k));
}

double ShadowBox::strength(QPointF p, const QRectF &box, double radius, double sigma)
{
    const double r = std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2);
    // Without rounding the axes separate into a plain product; this branch also keeps a zero sigma
    // away from the divisions below.
    if (r <= 0 || sigma <= 0)
        return coverage(p.x(), box.left(), box.right(), sigma) * coverage(p.y(), box.top(), box.bottom(), sigma);
    // The rows within 4σ of p, a quarter σ apart (midpoints).
    const double from = std::max(box.top(), p.y() - 4 * sigma);
    const double to = std::min(box.bottom(), p.y() + 4 * sigma);
    if (to <= from)
        return 0;
    const int steps = std::max(1, int(std::ceil((to - from) / (sigma / 4))));
    const double h = (to - from) / steps;
    double sum = 0;
    for (int i = 0; i < steps; ++i) {
        const double y = from + (i + 0.5) * h;
        const double intoCorner = std::max({box.top() + r - y, y - (box.bottom() - r), 0.0});
        // What the corner takes from each end of the row: with r 5 and a row 3 into the corner, 5
        // − √(25 − 9) = 1.
        const double inset = r - std::sqrt(std::max(0.0, r * r - intoCorner * intoCorner));
        const double d = (y - p.y()) / sigma;
        sum += std::exp(-0.5 * d * d) * coverage(p.x(), box.left() + inset, box.right() - inset, sigma);
    }
    return sum * h / (sigma * std::sqrt(2 * std::numbers::pi));
}

namespace {
// Where to cut along one axis: across the 3σ either side of both edges
// (where the coverage bends) and, for rounded corners, the radius inside
// them too, σ/2 apart (at most 48 cuts a side); nothing in between.
std::vector<double> cuts(double from, double to, double sigma, double radius)
{
    const double step = sigma / 2;
    const int out = 6; // 3σ
    // The limit bounds the grid when the radius is large against σ: radius 100 with σ 2 would ask
    // for 106 steps and gets 48.
    const int in = std::min(48, out + int(std::ceil(std::min(radius, (to - from) / 2) / step)));
    std::vector<double> at;
    for (int k = -out; k <= in; ++k) {
        at.push_back(from + k * step);
        at.push_back(to - k * step);
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end(), [](double a, double b) { return std::abs(a - b) < 0.25; }), at.end());
    return at;
}
} // namespace

void ShadowBox::buildMesh(VertexMesh &mesh) const
{
    // The mesh stays empty, which makes updatePaintNode drop its node.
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
    const std::vector<double> xs = cuts(box.left(), box.right(), sigma, m_radius);
    const std::vector<double> ys = cuts(box.top(), box.bottom(), sigma, m_radius);
    mesh.grid(xs, ys, [&](QPointF p) {
        QColor c = m_color;
        // The strength multiplies the colour's own alpha, so a translucent colour stays
        // translucent at full strength.
        c.setAlphaF(float(m_color.alphaF() * strength(p, box, m_radius, sigma)));
        return c;
    });
}

} // namespace pw
