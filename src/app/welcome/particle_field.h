#pragma once

#include "particle_system.h"

#include "painters/mesh_item.h"
#include "welcome_palette.h"

#include <QAbstractAnimation>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace pw {

// Draws the particles as filled circles, in drawing order: every mote
// first, then every ember's core and its halo; into one mesh (its storage
// kept between frames, and every frame has as many vertices as the last, so
// a frame allocates nothing) or with QPainter.
class ParticlePainter
{
  public:
    struct Disc
    {
        QPointF centre;
        double radius;
        QColor colour;
    };

    static constexpr QRgb dustRgb = WelcomePalette::tanRgb;
    static constexpr QRgb emberRgb = WelcomePalette::goldRgb;

    [[nodiscard]] static double dustOpacity(const Dust &d);
    [[nodiscard]] static double emberGlow(const Ember &e);

    // Circles per particle, each a disc of 3 segments per quarter.
    static void build(VertexMesh &mesh, const ParticleSystem &system, QPointF offset = {});
    // The same circles, in the same order.
    static void discs(std::vector<Disc> &out, const ParticleSystem &system, QPointF offset = {});
    static void paint(QPainter &painter, const std::vector<Disc> &discs);
    static void paint(QPainter &painter, const ParticleSystem &system, QPointF offset = {});
};

// Calls back once per frame of the animation driver with the milliseconds
// since it started (the frame ticker of the particle field).
class FrameTicker : public QAbstractAnimation
{
  public:
    explicit FrameTicker(std::function<void(int)> onTick, QObject *parent = nullptr)
        : QAbstractAnimation(parent), m_onTick(std::move(onTick))
    {
    }
    int duration() const override { return -1; }

  protected:
    void updateCurrentTime(int currentTime) override { m_onTick(currentTime); }

  private:
    std::function<void(int)> m_onTick;
};

// `ParticleField { anchors.fill: hero }`: 42 dust motes and 26 embers over
// the item's box, moved once per frame and redrawn only when they moved:
// one mesh of small discs, no canvas texture to fill and upload. The drawn
// area reaches a little past the box so embers that sway out of it and
// motes at the wrap edges stay visible. Ignores pointer input. On the
// software scene graph the discs are painted straight into the window each
// frame they moved (a render node), with no picture to fill and upload.
class ParticleField : public pw::MeshItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int repaintCounter READ repaintCounter NOTIFY repaintCounterChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // The particles are drawn from a generator seeded with this number, so
    // a stopped field looks the same in every run (pictures in tests);
    // negative (the default): from an unseeded one. A new seed makes the
    // particles again.
    Q_PROPERTY(int seed READ seed WRITE setSeed NOTIFY seedChanged)
  public:
    static constexpr double sideMargin = 60;
    static constexpr double endMargin = 12;

    explicit ParticleField(QQuickItem *parent = nullptr);

    int repaintCounter() const { return int(m_system.repaintCounter()); }
    bool running() const { return m_running; }
    void setRunning(bool running);
    int seed() const { return m_seed; }
    void setSeed(int seed);
    const ParticleSystem &system() const { return m_system; }

  Q_SIGNALS:
    void repaintCounterChanged();
    void runningChanged();
    void seedChanged();

  protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void buildMesh(VertexMesh &mesh) const override;
    void paint(QPainter &painter) const override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;

  private:
    void layoutCanvas();
    void onTick(int elapsedMs);

    ParticleSystem m_system;
    FrameTicker m_ticker;
    QQuickItem *m_box = nullptr;
    bool m_running = true;
    int m_seed = -1;
};

} // namespace pw
