#include "particle_field.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pw {

double ParticlePainter::dustOpacity(const Dust &d)
{
    return std::clamp(d.alpha * (0.6 + 0.4 * std::sin(d.phase)), 0.0, 1.0);
}

double ParticlePainter::emberGlow(const Ember &e)
{
    return 0.55 + 0.45 * std::sin(e.phase);
}

void ParticlePainter::paint(QPainter &painter, const ParticleSystem &system)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor colour;
    auto fill = [&](QRgb rgb, double opacity, QPointF centre, double radius) {
        colour.setRgb(rgb);
        colour.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
        m_brush.setColor(colour);
        painter.setBrush(m_brush);
        painter.drawEllipse(centre, radius, radius);
    };
    for (const Dust &d : system.dust())
        fill(dustRgb, dustOpacity(d), {d.x, d.y}, d.radius);
    for (const Ember &e : system.embers()) {
        const double g = emberGlow(e);
        fill(emberRgb, 0.85 * g, {e.x, e.y}, e.radius);
        fill(emberRgb, 0.14 * g, {e.x, e.y}, 2.6 * e.radius);
    }
}

// The item itself is the canvas, laid out over its parent's box with a
// margin; the parent's box is the field.
ParticleField::ParticleField(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_ticker([this](int ms) { onTick(ms); })
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
    setAntialiasing(true);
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

void ParticleField::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemParentHasChanged) {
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
    setPosition(QPointF(-sideMargin, -endMargin));
    setSize(QSizeF(box.width() + 2 * sideMargin, box.height() + 2 * endMargin));
    if (m_system.resize(box))
        update();
}

void ParticleField::onTick(int elapsedMs)
{
    if (m_system._onTick(elapsedMs)) {
        update();
        Q_EMIT repaintCounterChanged();
    }
}

void ParticleField::paint(QPainter *painter)
{
    if (m_system.dust().empty())
        return;
    painter->translate(sideMargin, endMargin);
    m_painter.paint(*painter, m_system);
}

} // namespace pw
