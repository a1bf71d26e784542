#include "vertex_mesh.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace pw {

// Segments for a quarter circle of radius r: short enough that the chord
// never strays more than about a tenth of a pixel from the arc.
int VertexMesh::cornerSegments(double r)
{
    if (r <= 0.5)
        return 1;
    const double step = 2 * std::acos(std::max(0.0, 1 - 0.1 / r));
    return std::clamp(int(std::ceil((std::numbers::pi / 2) / step)), 2, 24);
}

void VertexMesh::roundedOutline(Outline &out, const QRectF &rect, double radius, double outset, int segments)
{
    out.points.clear();
    out.normals.clear();
    const QRectF r = rect.normalized();
    const double base = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    // The outline at `outset` from a rounded box is again a rounded box, its
    // corners centred where the box's are, with radius base + outset.
    const double cornerRadius = std::max(0.0, base + outset);
    if (segments <= 0)
        segments = cornerSegments(cornerRadius);
    const QPointF centres[4] = {
        {r.right() - base, r.top() + base},
        {r.right() - base, r.bottom() - base},
        {r.left() + base, r.bottom() - base},
        {r.left() + base, r.top() + base},
    };
    // Clockwise on screen (y down), starting at the top of the right edge.
    const double startAngles[4] = {-std::numbers::pi / 2, 0, std::numbers::pi / 2, std::numbers::pi};
    out.points.reserve(size_t(4 * (segments + 1)));
    out.normals.reserve(size_t(4 * (segments + 1)));
    for (int corner = 0; corner < 4; ++corner) {
        for (int s = 0; s <= segments; ++s) {
            const double a = startAngles[corner] + (std::numbers::pi / 2) * s / segments;
            const QPointF n(std::cos(a), std::sin(a));
            // Moved in past its radius, a corner is a sharp one on the diagonal.
            const double mid = startAngles[corner] + std::numbers::pi / 4;
            const QPointF p = cornerRadius > 0 ? centres[corner] + n * cornerRadius
                                               : centres[corner] + QPointF(std::cos(mid), std::sin(mid)) *
                                                                       std::sqrt(2.0) * (base + outset);
            out.points.push_back(p);
            // A sharp corner moves along its mitre, so a border keeps its
            // width on both sides of it.
            out.normals.push_back(cornerRadius > 0 ? n : QPointF(std::cos(mid), std::sin(mid)) * std::sqrt(2.0));
        }
    }
}

quint16 VertexMesh::addVertex(QPointF p, const QColor &c)
{
    const float a = c.alphaF();
    QSGGeometry::ColoredPoint2D v{};
    v.set(float(p.x()), float(p.y()), uchar(std::lround(c.redF() * a * 255)), uchar(std::lround(c.greenF() * a * 255)),
          uchar(std::lround(c.blueF() * a * 255)), uchar(std::lround(a * 255)));
    m_vertices.push_back(v);
    return quint16(m_vertices.size() - 1);
}

void VertexMesh::joinRings(quint16 outerStart, quint16 innerStart, int count)
{
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        addTriangle(quint16(outerStart + i), quint16(outerStart + j), quint16(innerStart + i));
        addTriangle(quint16(innerStart + i), quint16(outerStart + j), quint16(innerStart + j));
    }
}

void VertexMesh::band(const Outline &outer, const QColor &outerColour, const Outline &inner, const QColor &innerColour)
{
    const int n = int(outer.points.size());
    if (n < 3 || int(inner.points.size()) != n)
        return;
    const auto o = quint16(m_vertices.size());
    for (const QPointF &p : outer.points)
        addVertex(p, outerColour);
    const auto i = quint16(m_vertices.size());
    for (const QPointF &p : inner.points)
        addVertex(p, innerColour);
    joinRings(o, i, n);
}

void VertexMesh::stroke(const Outline &outer, double width, const QColor &colour)
{
    const int n = int(outer.points.size());
    if (n < 3 || width <= 0 || colour.alpha() == 0)
        return;
    QColor clear = colour;
    clear.setAlpha(0);
    // Four rings: faded outside, solid just inside the outer edge, solid just
    // outside the inner edge, faded inside it. A hairline keeps its weight as
    // coverage instead of a solid core.
    const double half = 0.5;
    const double core = std::max(0.0, width - 1);
    QColor solid = colour;
    if (width < 1)
        solid.setAlphaF(colour.alphaF() * float(width));
    const double offsets[4] = {half, -half, -half - core, -half - core - 1};
    const QColor colours[4] = {clear, solid, solid, clear};
    quint16 starts[4];
    for (int ring = 0; ring < 4; ++ring) {
        starts[ring] = quint16(m_vertices.size());
        for (int k = 0; k < n; ++k)
            addVertex(outer.points[size_t(k)] + outer.normals[size_t(k)] * offsets[ring], colours[ring]);
    }
    for (int ring = 0; ring < 3; ++ring)
        joinRings(starts[ring], starts[ring + 1], n);
}

void VertexMesh::disc(QPointF middle, double radius, const QColor &colour, int segments)
{
    if (radius <= 0)
        return;
    roundedOutline(m_scratch, QRectF(middle.x() - radius, middle.y() - radius, 2 * radius, 2 * radius), radius, 0,
                   segments);
    fill(m_scratch, colour, true);
}

bool VertexMesh::upload(QSGGeometryNode *node) const
{
    QSGGeometry *g = node->geometry();
    if (!g) {
        g = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedShortType);
        g->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(g);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    const int vc = int(m_vertices.size());
    const int ic = int(m_indices.size());
    if (g->vertexCount() != vc || g->indexCount() != ic)
        g->allocate(vc, ic);
    std::copy(m_vertices.begin(), m_vertices.end(), g->vertexDataAsColoredPoint2D());
    std::copy(m_indices.begin(), m_indices.end(), g->indexDataAsUShort());
    node->markDirty(QSGNode::DirtyGeometry);
    return ic > 0;
}

namespace {

struct Corner
{
    double x, y;
    float c[4]; // premultiplied red, green, blue, alpha, 0…255
};

// Twice the signed area of (a, b, p): positive when p lies inside of the
// edge a→b of a triangle wound the way rasterise() turns them.
double edge(const Corner &a, const Corner &b, double px, double py)
{
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// The top-left rule: a pixel centre exactly on an edge belongs to the
// triangle only if the edge is a top or a left one, so of two triangles
// sharing the edge exactly one draws it.
bool ownsEdge(const Corner &a, const Corner &b)
{
    const double dy = b.y - a.y;
    return dy < 0 || (dy == 0 && b.x > a.x);
}

} // namespace

QImage VertexMesh::rasterise(qreal scaleX, qreal scaleY, QRectF *rect) const
{
    if (m_indices.empty() || scaleX <= 0 || scaleY <= 0)
        return {};
    double minX = std::numeric_limits<double>::max();
    double minY = minX;
    double maxX = std::numeric_limits<double>::lowest();
    double maxY = maxX;
    for (const auto &v : m_vertices) {
        minX = std::min(minX, double(v.x));
        maxX = std::max(maxX, double(v.x));
        minY = std::min(minY, double(v.y));
        maxY = std::max(maxY, double(v.y));
    }
    const int x0 = int(std::floor(minX * scaleX));
    const int y0 = int(std::floor(minY * scaleY));
    const int w = int(std::ceil(maxX * scaleX)) - x0;
    const int h = int(std::ceil(maxY * scaleY)) - y0;
    constexpr int largest = 1 << 14;
    if (w <= 0 || h <= 0 || w > largest || h > largest)
        return {};
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    auto corner = [&](quint16 i) {
        const auto &v = m_vertices[i];
        return Corner{v.x * scaleX - x0, v.y * scaleY - y0, {float(v.r), float(v.g), float(v.b), float(v.a)}};
    };
    for (size_t t = 0; t + 2 < m_indices.size(); t += 3) {
        Corner a = corner(m_indices[t]);
        Corner b = corner(m_indices[t + 1]);
        Corner c = corner(m_indices[t + 2]);
        double area = edge(a, b, c.x, c.y);
        if (area < 0) {
            std::swap(b, c);
            area = -area;
        }
        if (area < 1e-12)
            continue;
        const bool ownsBc = ownsEdge(b, c);
        const bool ownsCa = ownsEdge(c, a);
        const bool ownsAb = ownsEdge(a, b);
        // Pixels whose centres (x + ½, y + ½) may lie inside.
        const int left = std::max(0, int(std::ceil(std::min({a.x, b.x, c.x}) - 0.5)));
        const int right = std::min(w - 1, int(std::floor(std::max({a.x, b.x, c.x}) - 0.5)));
        const int top = std::max(0, int(std::ceil(std::min({a.y, b.y, c.y}) - 0.5)));
        const int bottom = std::min(h - 1, int(std::floor(std::max({a.y, b.y, c.y}) - 0.5)));
        if (left > right || top > bottom)
            continue;
        // Each edge function and each colour channel changes by a fixed step
        // from one pixel to the next along a row.
        const double stepA = -(c.y - b.y);
        const double stepB = -(a.y - c.y);
        const double stepC = -(b.y - a.y);
        float colourStep[4];
        for (int k = 0; k < 4; ++k)
            colourStep[k] = float((stepA * a.c[k] + stepB * b.c[k] + stepC * c.c[k]) / area);
        for (int y = top; y <= bottom; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            const double py = y + 0.5;
            // The row's span inside all three edges, found from where each
            // edge crosses it (a pixel either side of it to spare: the exact
            // test below decides).
            double spanFrom = left;
            double spanTo = right;
            const auto clip = [&](const Corner &p, const Corner &q, double step) {
                const double atLeft = edge(p, q, left + 0.5, py);
                if (step > 0)
                    spanFrom = std::max(spanFrom, left + std::floor(-atLeft / step) - 1);
                else if (step < 0)
                    spanTo = std::min(spanTo, left + std::ceil(atLeft / -step) + 1);
                else if (atLeft < 0)
                    spanTo = spanFrom - 1;
            };
            clip(b, c, stepA);
            clip(c, a, stepB);
            clip(a, b, stepC);
            const int from = int(std::max<double>(spanFrom, left));
            const int to = int(std::min<double>(spanTo, right));
            if (from > to)
                continue;
            const double px0 = from + 0.5;
            // Exact at the span's first pixel; stepped along it.
            double wa = edge(b, c, px0, py);
            double wb = edge(c, a, px0, py);
            double wc = edge(a, b, px0, py);
            float colour[4];
            {
                const double la = wa / area;
                const double lb = wb / area;
                const double lc = wc / area;
                for (int k = 0; k < 4; ++k)
                    colour[k] = float(la * a.c[k] + lb * b.c[k] + lc * c.c[k]);
            }
            for (int x = from; x <= to; ++x, wa += stepA, wb += stepB, wc += stepC, colour[0] += colourStep[0],
                     colour[1] += colourStep[1], colour[2] += colourStep[2], colour[3] += colourStep[3]) {
                if (wa < 0 || wb < 0 || wc < 0 || (wa == 0 && !ownsBc) || (wb == 0 && !ownsCa) || (wc == 0 && !ownsAb))
                    continue;
                const float alpha = std::clamp(colour[3], 0.0f, 255.0f);
                if (alpha <= 0)
                    continue;
                const auto channel = [&colour](int k) { return std::clamp(colour[k], 0.0f, 255.0f); };
                const QRgb d = line[x];
                if (d == 0) { // nothing under it yet
                    line[x] = qRgba(int(channel(0) + 0.5f), int(channel(1) + 0.5f), int(channel(2) + 0.5f),
                                    int(alpha + 0.5f));
                    continue;
                }
                const float keep = 1 - alpha / 255;
                const auto mix = [keep](float src, int dst) { return std::min(255, int(src + dst * keep + 0.5f)); };
                line[x] = qRgba(mix(channel(0), qRed(d)), mix(channel(1), qGreen(d)), mix(channel(2), qBlue(d)),
                                mix(alpha, qAlpha(d)));
            }
        }
    }
    if (rect)
        *rect = QRectF(x0 / scaleX, y0 / scaleY, w / scaleX, h / scaleY);
    return image;
}

} // namespace pw
