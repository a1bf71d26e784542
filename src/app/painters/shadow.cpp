/*
 * Turns the item's settings into a list of boxes and draws each by one of two routes: addLayer
 * computes the blur as colours on a mesh grid, paintLayer has SoftShadow blur a painted path. The
 * mesh, the painting, the covered area and the picture's scale all start from layers(), so a
 * change there reaches all four. The corner radius is the item's own or the parent's, which
 * itemChange follows through a connection renewed at each change of parent.
 */
#include "shadow.h"

#include "soft_shadow.h"

#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pw {

double Shadow::coverage(double x, double from, double to, double sigma)
{
    // Both edges count as inside; this also keeps a zero sigma out of the division below.
    if (sigma <= 0)
        return x >= from && x <= to ? 1.0 : 0.0;
    const double k = 1.0 / (sigma * std::numbers::sqrt2);
    // Difference of two Gaussian integrals, one per edge. For the interval 0 to 10 with σ 2 this
    // gives 0.5 at x = 0 and about 0.16 at x = −2, one σ outside.
    return 0.5 * (std::erf((x - from) * k) - std::erf((x - to) * k));
}

double Shadow::strength(QPointF p, const QRectF &box, double radius, double sigma)
{
    const double r = std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2);
    // Square corners let the two axes separate, so the product is exact and no rows need summing.
    if (r <= 0 || sigma <= 0)
        return coverage(p.x(), box.left(), box.right(), sigma) * coverage(p.y(), box.top(), box.bottom(), sigma);
    // The rows within 4σ of p, a quarter σ apart (midpoints).
    const double from = std::max(box.top(), p.y() - 4 * sigma);
    const double to = std::min(box.bottom(), p.y() + 4 * sigma);
    if (to <= from)
        return 0;
    // The span is at most 8σ, so about 32 rows at the most, however large the box.
    const int steps = std::max(1, int(std::ceil((to - from) / (sigma / 4))));
    const double h = (to - from) / steps;
    double sum = 0;
    for (int i = 0; i < steps; ++i) {
        const double y = from + (i + 0.5) * h;
        // How deep the row lies in the top or bottom corner band; 0 between them, where the row
        // keeps its full width.
        const double intoCorner = std::max({box.top() + r - y, y - (box.bottom() - r), 0.0});
        // With r 10, a row 4 below the top is 6 into the corner and loses 10 − √(100 − 36) = 2 at
        // each end.
        const double inset = r - std::sqrt(std::max(0.0, r * r - intoCorner * intoCorner));
        const double d = (y - p.y()) / sigma;
        sum += std::exp(-0.5 * d * d) * coverage(p.x(), box.left() + inset, box.right() - inset, sigma);
    }
    // Row height times the Gaussian's normalising factor turns the sum into an integral; without
    // it the strength would depend on the row count.
    return sum * h / (sigma * std::sqrt(2 * std::numbers::pi));
}

std::vector<Shadow::Layer> Shadow::layers() const
{
    std::vector<Layer> out;
    const QRectF item = boundingRect();
    if (m_elevation < 0) {
        if (m_color.alpha() > 0)
            out.push_back({item.adjusted(-m_spread, -m_spread, m_spread, m_spread).translated(m_offsetX, m_offsetY),
                           shapeRadius() + m_spread, std::max(0.0, double(m_blur)), m_color});
        return out;
    }
    // The Material guidelines' three shadows per elevation (offset down,
    // CSS blur, spread); a level between two listed ones takes the lower one.
    struct Level
    {
        int elevation;
        std::array<std::array<double, 3>, 3> rows;
    };
    static constexpr std::array<Level, 7> levels{{
        {1, {{{1, 3, 0}, {1, 1, 0}, {2, 1, -1}}}},
        {2, {{{1, 5, 0}, {2, 2, 0}, {3, 1, -2}}}},
        {6, {{{3, 5, -1}, {6, 10, 0}, {1, 18, 0}}}},
        {8, {{{5, 5, -3}, {8, 10, 1}, {3, 14, 2}}}},
        {12, {{{7, 8, -4}, {12, 17, 2}, {5, 22, 4}}}},
        {16, {{{8, 10, -5}, {16, 24, 2}, {6, 30, 5}}}},
        {24, {{{11, 15, -7}, {24, 38, 3}, {9, 46, 8}}}},
    }};
    static constexpr std::array<double, 3> strengths{0.2, 0.14, 0.12};
    const Level *level = nullptr;
    // The table must stay in ascending order, since the last match wins: elevation 7 takes the row
    // for 6, anything above 24 takes 24, and 0 matches none.
    for (const Level &l : levels) {
        if (l.elevation <= m_elevation)
            level = &l;
    }
    if (!level)
        return out;
    for (size_t i = 0; i < 3; ++i) {
        const auto &[offset, cssBlur, spread] = level->rows[i];
        // The guidelines' blur is a CSS blur radius (a Gaussian of half its
        // size); read as this item reads a blur.
        out.push_back({item.adjusted(-spread, -spread, spread, spread).translated(0, offset), shapeRadius() + spread,
                       std::max(0.0, (cssBlur / 2 - 0.5) / 0.57735), QColor::fromRgbF(0, 0, 0, float(strengths[i]))});
    }
    return out;
}

void Shadow::itemChange(ItemChange change, const ItemChangeData &data)
{
    MeshItem::itemChange(change, data);
    if (change != ItemParentHasChanged)
        return;
    disconnect(m_parentWatch);
    m_parentWatch = {};
    // The radius is looked up by name, so a parent of whatever type can supply it. Without a
    // notify signal it is read only when the parent changes.
    const QMetaObject *meta = data.item ? data.item->metaObject() : nullptr;
    const int index = meta ? meta->indexOfProperty("radius") : -1;
    if (index >= 0 && meta->property(index).hasNotifySignal()) {
        const QMetaMethod changed = meta->property(index).notifySignal();
        // The slot is found by its text signature: renaming it, or moving it out of the slots
        // section, breaks this connection without a compile error.
        m_parentWatch =
            connect(data.item, changed, this, metaObject()->method(metaObject()->indexOfSlot("followParentRadius()")));
    }
    // The signal reports later changes only, so the present value is read once here.
    followParentRadius();
}

void Shadow::followParentRadius()
{
    const QQuickItem *parent = parentItem();
    const QVariant r = parent ? parent->property("radius") : QVariant();
    const qreal radius = r.canConvert<qreal>() ? r.toReal() : 0;
    if (radius == m_parentRadius)
        return;
    m_parentRadius = radius;
    // With a radius of its own the item looks the same; the parent's value is still stored for
    // when the radius turns negative.
    if (m_radius < 0)
        invalidate();
}

namespace {
// Where to cut along one axis: across the 3σ either side of both edges
// (where the coverage bends) and, for rounded corners, the radius inside
// them too, σ/2 apart (at most 48 cuts a side); nothing in between.
std::vector<double> cuts(double from, double to, double sigma, double radius)
{
    const double step = sigma / 2;
    const int out = 6; // 3σ
    // From 0 to 100 with σ 4 and radius 8 the step is 2 and this is 10: cuts run from −12 to 20
    // and from 80 to 112, with one wide cell between.
    const int in = std::min(48, out + int(std::ceil(std::min(radius, (to - from) / 2) / step)));
    std::vector<double> at;
    for (int k = -out; k <= in; ++k) {
        at.push_back(from + k * step);
        at.push_back(to - k * step);
    }
    // In a narrow box the runs from the two edges overlap, so they are sorted into one ascending
    // list and near-duplicates dropped to avoid sliver cells.
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end(), [](double a, double b) { return std::abs(a - b) < 0.25; }), at.end());
    return at;
}

double clampedRadius(const QRectF &box, double radius)
{
    // The inner max keeps the upper bound from falling below 0 for a negative size, which
    // std::clamp does not allow.
    return std::clamp(radius, 0.0, std::max(0.0, std::min(box.width(), box.height()) / 2));
}
} // namespace

void Shadow::addLayer(VertexMesh &mesh, const Layer &layer)
{
    // A negative spread can shrink a box to nothing.
    if (layer.box.isEmpty())
        return;
    const double sigma = SoftShadow::sigmaForBlur(layer.blur);
    if (sigma <= 0) {
        VertexMesh::Outline outline;
        VertexMesh::roundedOutline(outline, layer.box, layer.radius);
        mesh.fill(outline, layer.colour, true);
        return;
    }
    const std::vector<double> xs = cuts(layer.box.left(), layer.box.right(), sigma, layer.radius);
    const std::vector<double> ys = cuts(layer.box.top(), layer.box.bottom(), sigma, layer.radius);
    mesh.grid(xs, ys, [&](QPointF p) {
        QColor c = layer.colour;
        // Scales the colour's own alpha: 0.5 at a strength of 0.5 gives 0.25.
        c.setAlphaF(float(layer.colour.alphaF() * strength(p, layer.box, layer.radius, sigma)));
        return c;
    });
}

void Shadow::paintLayer(QPainter &painter, const Layer &layer)
{
    if (layer.box.isEmpty())
        return;
    const double r = clampedRadius(layer.box, layer.radius);
    QPainterPath shape;
    shape.addRoundedRect(layer.box, r, r);
    // No offset is passed because layers() has already moved the box.
    SoftShadow::paint(painter, shape, layer.colour, {0, 0}, layer.blur);
}

void Shadow::buildMesh(VertexMesh &mesh) const
{
    for (const Layer &layer : layers())
        addLayer(mesh, layer);
}

void Shadow::paint(QPainter &painter) const
{
    for (const Layer &layer : layers())
        paintLayer(painter, layer);
}

QRectF Shadow::paintedRect() const
{
    QRectF area;
    for (const Layer &layer : layers()) {
        // Boxes that are not drawn must not widen the area; with no layers it stays empty and no
        // picture is made.
        if (!layer.box.isEmpty())
            area |= SoftShadow::bounds(layer.box, {0, 0}, layer.blur);
    }
    return area;
}

qreal Shadow::pictureScale() const
{
    const std::vector<Layer> all = layers();
    // Shown scaled up, a coarse pixel may be off by half its width: only a
    // blur whose strength changes slowly enough (under 0.06 a pixel) loses
    // nothing to the coarse picture.
    const bool wide = !all.empty() && std::all_of(all.begin(), all.end(), [](const Layer &l) { return l.blur >= 12; });
    return wide ? 0.5 : 1;
}

} // namespace pw
