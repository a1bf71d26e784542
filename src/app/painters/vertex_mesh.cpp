#include "vertex_mesh.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <cmath>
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

} // namespace pw
