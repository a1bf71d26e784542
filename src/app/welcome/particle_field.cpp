/*
 * Draws drifting dust and embers from a particle system that a ticker advances. One walk over the
 * particles yields coloured discs, which become mesh geometry on the GPU or a list painted by a
 * render node on the software scene graph, so both show the same discs in the same order. The item
 * is larger than the field by a margin on each side, and each drawing path adds that margin back
 * as an offset.
 */
#include "particle_field.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <algorithm>
#include <cmath>

namespace pw {

double ParticlePainter::dustOpacity(const Dust &d)
{
    // The sine swings the factor between 0.2 and 1: a grain of alpha 0.5 has opacity 0.3 at phase
    // 0 and 0.5 at its peak.
    return std::clamp(d.alpha * (0.6 + 0.4 * std::sin(d.phase)), 0.0, 1.0);
}

// Ranges from 0.1 to 1, so an ember dims but doesn't go out.
double ParticlePainter::emberGlow(const Ember &e) { return 0.55 + 0.45 * std::sin(e.phase); }

namespace {
// Order is stacking order: dust lies under the embers, and each ember's wide faint halo is laid
// over its core. An ember of radius 2 at full glow gives a core of radius 2 at 0.85 and a halo of
// radius 5.2 at 0.14.
template <typename Draw> void eachDisc(const ParticleSystem &system, QPointF offset, Draw draw)
{
    QColor colour;
    auto disc = [&](QRgb rgb, double opacity, QPointF centre, double radius) {
        // setRgb makes the colour opaque, so the opacity has to be set after it.
        colour.setRgb(rgb);
        colour.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
        draw(centre + offset, radius, colour);
    };
    for (const Dust &d : system.dust())
        disc(ParticlePainter::dustRgb, ParticlePainter::dustOpacity(d), {d.x, d.y}, d.radius);
    for (const Ember &e : system.embers()) {
        const double g = ParticlePainter::emberGlow(e);
        disc(ParticlePainter::emberRgb, 0.85 * g, {e.x, e.y}, e.radius);
        disc(ParticlePainter::emberRgb, 0.14 * g, {e.x, e.y}, 2.6 * e.radius);
    }
}

// The discs painted into the window by the software scene graph's painter,
// under the item's transform, clip and opacity.
class DiscsNode : public QSGRenderNode
{
  public:
    explicit DiscsNode(QQuickWindow *window) : m_window(window) {}

    void render(const RenderState *state) override
    {
        auto *painter = static_cast<QPainter *>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        // The clip first: setClipRegion works in the painter's current
        // coordinates, which are the window's before the transform.
        if (const QRegion *clip = state->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        // The painter is the window's own, so the item's place and opacity must be set by hand;
        // the discs are in item coordinates.
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        painter->setRenderHint(QPainter::Antialiasing);
        ParticlePainter::paint(*painter, discs);
    }
    [[nodiscard]] StateFlags changedStates() const override { return {}; }
    // Promises that render() stays inside rect(), which lets the software renderer keep redrawing
    // just the changed areas. Discs that reach past the bounds would break that promise.
    [[nodiscard]] RenderingFlags flags() const override { return BoundedRectRendering; }
    [[nodiscard]] QRectF rect() const override { return bounds; }

    // The node's own copy, refilled in updatePaintNode(); render() reads this and not the particle
    // system.
    std::vector<ParticlePainter::Disc> discs;
    QRectF bounds;

  private:
    QQuickWindow *m_window;
};
} // namespace

void ParticlePainter::build(VertexMesh &mesh, const ParticleSystem &system, QPointF offset)
{
    eachDisc(system, offset,
             [&mesh](QPointF centre, double radius, const QColor &colour) { mesh.disc(centre, radius, colour); });
}

void ParticlePainter::discs(std::vector<Disc> &out, const ParticleSystem &system, QPointF offset)
{
    // Clearing keeps the vector's capacity, so a node's list is refilled from frame to frame
    // mostly without allocating.
    out.clear();
    eachDisc(system, offset, [&out](QPointF centre, double radius, const QColor &colour) {
        out.push_back({centre, radius, colour});
    });
}

void ParticlePainter::paint(QPainter &painter, const std::vector<Disc> &discs)
{
    // An outline would widen each disc beyond its radius.
    painter.setPen(Qt::NoPen);
    for (const Disc &d : discs) {
        painter.setBrush(d.colour);
        painter.drawEllipse(d.centre, d.radius, d.radius);
    }
}

void ParticlePainter::paint(QPainter &painter, const ParticleSystem &system, QPointF offset)
{
    std::vector<Disc> all;
    discs(all, system, offset);
    paint(painter, all);
}

// The item itself is the canvas, laid out over its parent's box with a
// margin; the parent's box is the field.
ParticleField::ParticleField(QQuickItem *parent) : MeshItem(parent), m_ticker([this](int ms) { onTick(ms); })
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
    m_ticker.start();
}

void ParticleField::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    if (running)
        m_ticker.resume();
    else
        m_ticker.pause();
    Q_EMIT runningChanged();
}

void ParticleField::setSeed(int seed)
{
    if (seed == m_seed)
        return;
    m_seed = seed;
    RandomSource random;
    // The generator lives inside the closure and advances with each call, hence `mutable`; the
    // same seed gives the same sequence. A negative seed passes an empty source on.
    if (seed >= 0)
        random = [gen = QRandomGenerator(quint32(seed))]() mutable { return gen.generateDouble(); };
    m_system = ParticleSystem(std::move(random));
    // The new system hasn't been given the box yet; this passes it on.
    layoutCanvas();
    Q_EMIT seedChanged();
}

void ParticleField::itemChange(ItemChange change, const ItemChangeData &data)
{
    MeshItem::itemChange(change, data);
    if (change == ItemParentHasChanged) {
        // A former parent must not go on resizing the canvas.
        if (m_box)
            disconnect(m_box, nullptr, this, nullptr);
        m_box = data.item;
        if (m_box) {
            connect(m_box, &QQuickItem::widthChanged, this, &ParticleField::layoutCanvas);
            connect(m_box, &QQuickItem::heightChanged, this, &ParticleField::layoutCanvas);
        }
        layoutCanvas();
    }
}

void ParticleField::layoutCanvas()
{
    const QSizeF box = m_box ? m_box->size() : QSizeF();
    // The item starts one margin up and left of the parent, and drawing shifts by the same margin,
    // so field point (0, 0) lands on the parent's top left corner.
    setPosition(QPointF(-sideMargin, -endMargin));
    setSize(QSizeF(box.width() + 2 * sideMargin, box.height() + 2 * endMargin));
    if (m_system.resize(box))
        invalidate();
}

void ParticleField::onTick(int elapsedMs)
{
    // A tick that the system reports as no change costs no redraw and leaves the counter alone.
    if (m_system._onTick(elapsedMs)) {
        invalidate();
        Q_EMIT repaintCounterChanged();
    }
}

void ParticleField::buildMesh(VertexMesh &mesh) const
{
    ParticlePainter::build(mesh, m_system, QPointF(sideMargin, endMargin));
}

void ParticleField::paint(QPainter &painter) const
{
    ParticlePainter::paint(painter, m_system, QPointF(sideMargin, endMargin));
}

QSGNode *ParticleField::updatePaintNode(QSGNode *old, UpdatePaintNodeData *data)
{
    if (!drawsOnCpu(window()))
        return MeshItem::updatePaintNode(old, data);
    // On this branch the old node is one made here earlier, which is what the unchecked cast
    // relies on.
    auto *node = static_cast<DiscsNode *>(old);
    if (!node)
        node = new DiscsNode(window());
    if (m_dirty) {
        // The base class isn't called on this path, so the flag is cleared here; left set, the
        // list would be rebuilt at each update.
        m_dirty = false;
        ParticlePainter::discs(node->discs, m_system, QPointF(sideMargin, endMargin));
        node->bounds = boundingRect();
        // Tells the renderer that the content changed; the new list alone would not cause a
        // repaint.
        node->markDirty(QSGNode::DirtyMaterial);
    }
    return node;
}

} // namespace pw
