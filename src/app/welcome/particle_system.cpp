/*
 * Moves two sets of particles through a box and draws nothing itself. A new non-empty size fills
 * both vectors from the random source; each tick then turns the ticker's total elapsed time into a
 * step and changes the particles in place. Ticks before the first accepted size only record the
 * time, so that wait never turns into a jump.
 */
#include "particle_system.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace pw {

namespace {
constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr double frameMs = 16.6667;
} // namespace

ParticleSystem::ParticleSystem(RandomSource random) : m_random(std::move(random))
{
    if (!m_random) {
        m_random = [gen = QRandomGenerator::securelySeeded()]() mutable { return gen.generateDouble(); };
    }
    m_dust.reserve(dustCount);
    m_embers.reserve(emberCount);
}

bool ParticleSystem::resize(const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
    // The negated test refuses NaN as well; a refused size leaves the old particles in place.
    if (!(w > 0 && h > 0) || size == m_size)
        return false;
    m_size = size;
    _init(w, h);
    return true;
}

void ParticleSystem::_init(double w, double h)
{
    m_dust.clear();
    for (int i = 0; i < dustCount; ++i) {
        Dust d;
        d.x = next() * w;
        d.y = next() * h;
        d.vx = 0.25 + 0.65 * next();
        d.vy = 0.1 + 0.25 * next();
        d.radius = 0.6 + 1.6 * next();
        d.alpha = 0.05 + 0.22 * next();
        d.phase = twoPi * next();
        m_dust.push_back(d);
    }
    m_embers.clear();
    for (int i = 0; i < emberCount; ++i) {
        Ember e;
        e.x = w * (0.32 + 0.36 * next());
        e.y = h * (0.55 + 0.45 * next());
        e.rise = 0.35 + 0.75 * next();
        e.drift = (next() - 0.5) * 0.3;
        e.radius = 1 + 1.8 * next();
        e.phase = twoPi * next();
        m_embers.push_back(e);
    }
}

bool ParticleSystem::_onTick(double elapsedMs)
{
    const double dt = elapsedMs - m_lastElapsedMs;
    m_lastElapsedMs = elapsedMs;
    if (m_size.isEmpty() || m_dust.empty())
        return false;
    // A ticker that starts again from zero gives a negative dt: nothing moves, but the new time is
    // already stored for the next tick.
    if (!(dt > 0))
        return false;
    m_runningMs += dt;
    // A 33.3 ms gap gives k of about 2 and a 200 ms stall is cut to 3, while m_runningMs takes the
    // full dt.
    const double k = std::clamp(dt / frameMs, 0.0, 3.0);
    const double w = m_size.width();
    const double h = m_size.height();

    for (Dust &d : m_dust) {
        d.x += d.vx * k;
        d.y += d.vy * k;
        d.phase += 0.04 * k;
        // The largest radius is below 2.2, so a mote is wholly outside the box before it wraps.
        if (d.x > w + 8) {
            d.x = -8;
            d.y = next() * h;
        }
        if (d.y > h + 8)
            d.y = -8;
    }
    for (Ember &e : m_embers) {
        e.y -= e.rise * k;
        // Per 60-Hz frame the angle grows by about 0.0185 from the clock and 0.06 from the phase,
        // so one sway lasts about 80 frames.
        e.x += (e.drift + 0.2 * std::sin(m_runningMs / 900.0 + e.phase)) * k;
        e.phase += 0.06 * k;
        if (e.y < -10) {
            e.y = h * (0.6 + 0.4 * next());
            e.x = w * (0.32 + 0.36 * next());
        }
    }
    ++m_repaint;
    return true;
}

} // namespace pw
