#pragma once

#include <QColor>
#include <QRectF>
#include <QSGGeometry>
#include <vector>

class QSGGeometryNode;

namespace pw {

// Flat shapes built from coloured triangles: rounded boxes, circles, rings and
// soft falloffs, each edge smoothed by a one-pixel fringe that fades to
// transparent. Drawn with the scene graph's vertex-colour material, so many
// shapes share one batch and none needs a texture or an offscreen pass.
//
// Colours are given straight (not premultiplied); the mesh stores them
// premultiplied as the material expects.
class VertexMesh
{
  public:
    // A closed outline: points in order round the shape, each with the
    // normal pointing out of it (unit length on straight and round parts;
    // at a sharp corner the mitre, which moves the point 1 out from both sides).
    struct Outline
    {
        std::vector<QPointF> points;
        std::vector<QPointF> normals;
    };
    // The outline of `rect` with round corners of `radius` (clamped to half
    // the shorter side), at `outset` outside it (negative: inside). A square
    // with radius half its side is a circle. `segments` per corner, or as
    // many as the corner's size needs when 0; outlines meant to be joined
    // by band() need the same number.
    static void roundedOutline(Outline &out, const QRectF &rect, double radius, double outset = 0, int segments = 0);
    [[nodiscard]] static int cornerSegments(double radius);

    void clear()
    {
        m_vertices.clear();
        m_indices.clear();
    }
    [[nodiscard]] bool isEmpty() const { return m_indices.empty(); }
    [[nodiscard]] int vertexCount() const { return int(m_vertices.size()); }
    [[nodiscard]] const std::vector<QSGGeometry::ColoredPoint2D> &vertices() const { return m_vertices; }
    [[nodiscard]] const std::vector<quint16> &indices() const { return m_indices; }

    // Fills the outline, each point coloured by `colourAt(point)`; the colour
    // at the outline's centroid fills the middle. With `smooth`, the edge
    // fades out over one pixel centred on the outline.
    template <typename ColourAt> void fill(const Outline &outline, ColourAt colourAt, bool smooth = true);
    void fill(const Outline &outline, const QColor &colour, bool smooth = true)
    {
        fill(
            outline, [&colour](QPointF) { return colour; }, smooth);
    }
    // The band between `outer` and `inner` (outlines with the same number of
    // points), coloured `outerColour` along the outer one and `innerColour`
    // along the inner one, blended in between.
    void band(const Outline &outer, const QColor &outerColour, const Outline &inner, const QColor &innerColour);
    // A band of one colour with both edges smoothed: a border drawn inside
    // `outer` `width` wide (the inner outline is `outer` moved in by width).
    void stroke(const Outline &outer, double width, const QColor &colour);

    // A rectangle cut into cells at the given x and y positions (each list
    // ascending, first and last on the rectangle's edges), every corner
    // coloured by `colourAt(point)`: a smooth colour field drawn without a
    // texture, exact where the colour is linear within each cell.
    template <typename ColourAt>
    void grid(const std::vector<double> &xs, const std::vector<double> &ys, ColourAt colourAt);

    // A round dot of one colour with a smoothed rim, its outline made of
    // `segments` per quarter (a fixed number keeps the vertex count of a
    // mesh of dots the same from frame to frame).
    void disc(QPointF middle, double radius, const QColor &colour, int segments = 3);

    // Copies the mesh into the node's geometry (made on first use, with the
    // vertex-colour material); returns false when there is nothing to draw.
    bool upload(QSGGeometryNode *node) const;

  private:
    quint16 addVertex(QPointF p, const QColor &c);
    void addTriangle(quint16 a, quint16 b, quint16 c)
    {
        m_indices.push_back(a);
        m_indices.push_back(b);
        m_indices.push_back(c);
    }
    void joinRings(quint16 outerStart, quint16 innerStart, int count);

    std::vector<QSGGeometry::ColoredPoint2D> m_vertices;
    std::vector<quint16> m_indices;
    Outline m_scratch;
};

template <typename ColourAt> void VertexMesh::fill(const Outline &outline, ColourAt colourAt, bool smooth)
{
    const int n = int(outline.points.size());
    if (n < 3)
        return;
    QPointF centroid;
    for (const QPointF &p : outline.points)
        centroid += p;
    centroid /= n;
    const quint16 middle = addVertex(centroid, colourAt(centroid));
    const double half = smooth ? 0.5 : 0.0;
    const auto inner = quint16(m_vertices.size());
    for (int i = 0; i < n; ++i) {
        const QPointF p = outline.points[size_t(i)] - outline.normals[size_t(i)] * half;
        addVertex(p, colourAt(p));
    }
    for (int i = 0; i < n; ++i)
        addTriangle(middle, quint16(inner + i), quint16(inner + (i + 1) % n));
    if (!smooth)
        return;
    const auto outer = quint16(m_vertices.size());
    for (int i = 0; i < n; ++i) {
        const QPointF p = outline.points[size_t(i)] + outline.normals[size_t(i)] * half;
        QColor c = colourAt(p);
        c.setAlpha(0);
        addVertex(p, c);
    }
    joinRings(outer, inner, n);
}

template <typename ColourAt>
void VertexMesh::grid(const std::vector<double> &xs, const std::vector<double> &ys, ColourAt colourAt)
{
    const int nx = int(xs.size());
    const int ny = int(ys.size());
    if (nx < 2 || ny < 2)
        return;
    const auto first = quint16(m_vertices.size());
    for (double y : ys) {
        for (double x : xs)
            addVertex(QPointF(x, y), colourAt(QPointF(x, y)));
    }
    for (int j = 0; j + 1 < ny; ++j) {
        for (int i = 0; i + 1 < nx; ++i) {
            const auto a = quint16(first + j * nx + i);
            const auto b = quint16(a + 1);
            const auto c = quint16(a + nx);
            const auto d = quint16(c + 1);
            addTriangle(a, b, c);
            addTriangle(b, d, c);
        }
    }
}

} // namespace pw
