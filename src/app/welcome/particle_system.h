#pragma once

#include <QSizeF>
#include <functional>
#include <vector>

namespace pw {

// A uniform random number in [0, 1) per call.
using RandomSource = std::function<double()>;

// A dust mote: drifts right and down and wraps around the field's edges.
struct Dust
{
    double x = 0, y = 0, vx = 0, vy = 0, radius = 0, alpha = 0, phase = 0;
};

// An ember: rises from the lower middle, sways, and starts again from below.
struct Ember
{
    double x = 0, y = 0, rise = 0, drift = 0, radius = 0, phase = 0;
};

// The physics of the welcome screen's particle field, without any window:
// 42 motes and 26 embers, moved once per frame. Speeds are pixels per 60-Hz
// frame; a longer frame moves particles as if up to three frames had passed.
// After _init the particles are only changed in place, never reallocated.
class ParticleSystem
{
  public:
    static constexpr int dustCount = 42;
    static constexpr int emberCount = 26;

    // Without a source the field draws from its own unseeded generator.
    explicit ParticleSystem(RandomSource random = {});

    // Takes the size the parent allows; (re)creates the particles when it is
    // non-empty and differs from the size they were made for. True if it did.
    bool resize(const QSizeF &size);

    // (Re)creates every particle for a W × H field, drawing the random
    // numbers mote by mote, then ember by ember, field by field.
    void _init(double w, double h);

    // One frame: `elapsedMs` is the time since the ticker started. Returns
    // whether anything moved (and the repaint counter went up).
    bool _onTick(double elapsedMs);

    [[nodiscard]] const std::vector<Dust> &dust() const { return m_dust; }
    [[nodiscard]] const std::vector<Ember> &embers() const { return m_embers; }
    [[nodiscard]] QSizeF fieldSize() const { return m_size; }
    [[nodiscard]] double runningTimeMs() const { return m_runningMs; }
    [[nodiscard]] quint64 repaintCounter() const { return m_repaint; }

    // Used by tests to move particles to the edge cases.
    std::vector<Dust> &dustForTest() { return m_dust; }
    std::vector<Ember> &embersForTest() { return m_embers; }

  private:
    double next() { return m_random(); }

    RandomSource m_random;
    std::vector<Dust> m_dust;
    std::vector<Ember> m_embers;
    QSizeF m_size;
    double m_lastElapsedMs = 0;
    double m_runningMs = 0;
    quint64 m_repaint = 0;
};

} // namespace pw
