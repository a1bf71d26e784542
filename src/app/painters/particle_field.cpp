/*
 * Advances a particle system by timer ticks and redraws it as one mesh of discs. A tick for which
 * the system returns true marks the item dirty; the scene graph later calls buildMesh, which hands
 * the current particles to ParticlePainter::build. The system works in the parent's box while the
 * item is larger by a margin on every side, so positions are shifted by that margin when drawn.
 */
#include "particle_field.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace pw {

// The sine swings the factor between 0.2 and 1, so an alpha of 0.5 pulses from 0.1 to 0.5.
double ParticlePainter::dustOpacity(const Dust &d)
{
    return std::clamp(d.alpha * (0.6 + 0.4 * std::sin(d.phase)), 0.0, 1.0);
}

double ParticlePainter::emberGlow(const Ember &e) { return 0.55 + 0.45 * std::sin(e.phase); }

void ParticlePainter::build(VertexMesh &mesh, const ParticleSystem &system, QPointF offset)
{
    QColor colour;
    auto disc = [&](QRgb rgb, double opacity, QPointF centre, double radius) {
        colour.setRgb(rgb);
        colour.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
        mesh.disc(centre + offset, radius, colour);
    };
    for (const Dust &d : system.dust())
        disc(dustRgb, dustOpacity(d), {d.x, d.y}, d.radius);
    for (const Ember &e : system.embers()) {
        const double g = emberGlow(e);
        disc(emberRgb, 0.85 * g, {e.x, e.y}, e.radius);
        // A wider, fainter halo over the core: at full glow an ember of radius 2 has its core at
        // 0.85 and a halo of radius 5.2 at 0.14.
        disc(emberRgb, 0.14 * g, {e.x, e.y}, 2.6 * e.radius);
    }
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
    // The generator lives inside the mutable lambda, so its state carries on from call to call and
    // equal seeds give equal sequences.
    if (seed >= 0)
        random = [gen = QRandomGenerator(quint32(seed))]() mutable { return gen.generateDouble(); };
    m_system = ParticleSystem(std::move(random));
    // Replacing the system loses the box size it was given, so it is handed over again here.
    layoutCanvas();
    Q_EMIT seedChanged();
}

void ParticleField::itemChange(ItemChange change, const ItemChangeData &data)
{
    MeshItem::itemChange(change, data);
    if (change == ItemParentHasChanged) {
        // Otherwise resizes of the former parent would still lay out this item.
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
    // Without a parent the field is empty and the item is just its margins.
    const QSizeF box = m_box ? m_box->size() : QSizeF();
    setPosition(QPointF(-sideMargin, -endMargin));
    setSize(QSizeF(box.width() + 2 * sideMargin, box.height() + 2 * endMargin));
    if (m_system.resize(box))
        invalidate();
}

void ParticleField::onTick(int elapsedMs)
{
    if (m_system._onTick(elapsedMs)) {
        invalidate();
        Q_EMIT repaintCounterChanged();
    }
}

void ParticleField::buildMesh(VertexMesh &mesh) const
{
    ParticlePainter::build(mesh, m_system, QPointF(sideMargin, endMargin));
}

} // namespace pw
