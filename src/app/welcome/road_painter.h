#pragma once

#include "welcome_palette.h"

#include <QColor>
#include <QPolygonF>
#include <QSizeF>
#include <array>

class QPainter;

namespace pw {

// The welcome screen's road in perspective: a trapezoid with a three-stop
// gradient, an edge line, centre dashes sliding towards the viewer, and six
// lamps that breathe. Everything follows from the canvas size and the road
// animation's value v in [0, 1), with T = 26.4 × v seconds into the cycle.
class RoadPainter
{
  public:
    struct Lamp
    {
        double dx, rise, scale, phase;
    };
    static constexpr std::array<Lamp, 6> lamps{{
        {-108, 44, 1.0, 0.0},
        {88, 74, 1.0, 0.5},
        {-66, 120, 0.8, 1.0},
        {56, 150, 0.66, 1.5},
        {-30, 196, 0.5, 0.7},
        {22, 228, 0.38, 1.2},
    }};
    static constexpr double cycleSeconds = 26.4;
    static constexpr double dashPeriodSeconds = 1.1;
    static constexpr double dashStep = 26;
    static constexpr double dashLength = 12;
    static constexpr double dashWidth = 2;
    static constexpr double pulsePeriodSeconds = 2.4;
    static constexpr QRgb gold = WelcomePalette::goldRgb;
    static constexpr QRgb dashRgb = 0xBFE6B87D; // gold at 75 %

    struct Geometry
    {
        double cx, left, yB, yT;
        [[nodiscard]] QPolygonF surface() const;
        [[nodiscard]] QPolygonF edge() const;
        [[nodiscard]] QPointF lampCentre(const Lamp &lamp) const { return {cx + lamp.dx, yB - lamp.rise}; }
    };
    [[nodiscard]] static Geometry geometry(const QSizeF &size);

    [[nodiscard]] static double seconds(double v) { return cycleSeconds * v; }
    // The first dash's top at time T: yT − 26 at T = 0, sliding 26 per 1.1 s.
    [[nodiscard]] static double dashStart(const Geometry &g, double t);
    // Lamp brightness between 0.65 (dimmest) and 1 with a 2.4-s period.
    [[nodiscard]] static double pulse(double t, double phase);
    // A lamp is drawn unless its centre lies more than 20 above or below the canvas.
    [[nodiscard]] static bool lampShown(const QPointF &centre, const QSizeF &size)
    {
        return !(centre.y() < -20 || centre.y() > size.height() + 20);
    }

    // The parts that never move: the surface and its edge line.
    static void paintSurface(QPainter &painter, const QSizeF &size);
    // The dashes, clipped to the surface.
    static void paintDashes(QPainter &painter, const QSizeF &size, double t);
    // One lamp's halo (alpha 0.28 at the centre, fading out at 6 r) and then
    // its core of radius r, both scaled in alpha by g.
    static void paintLampHalo(QPainter &painter, QPointF centre, double scale, double g);
    static void paintLampCore(QPainter &painter, QPointF centre, double scale, double g);
    // The whole road at animation value v.
    static void paint(QPainter &painter, const QSizeF &size, double v);
};

} // namespace pw
