/*
 * Computes and paints a road scene from a canvas size and an animation value, keeping no state
 * between calls. geometry() ties the trapezoid to the bottom centre of the canvas, and the
 * surface, dashes and lamps are placed from it, while dashStart() and pulse() turn seconds into
 * motion. paint() draws the whole scene back to front; the part painters can also be called alone,
 * so that a caller can keep their pictures and animate only the dash offset and the lamp opacity.
 */
#include "road_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace pw {

QPolygonF RoadPainter::Geometry::surface() const
{
    // The top edge is 81.6 wide against 340 at the base, and both are centred on left + 170, which
    // is cx.
    return QPolygonF{
        {QPointF(left + 129.2, yT), QPointF(left + 210.8, yT), QPointF(left + 340, yB), QPointF(left, yB)}};
}

QPolygonF RoadPainter::Geometry::edge() const
{
    return QPolygonF{{QPointF(left + 131.4, yT + 1.5), QPointF(left + 208.6, yT + 1.5), QPointF(left + 335, yB),
                      QPointF(left + 5, yB)}};
}

RoadPainter::Geometry RoadPainter::geometry(const QSizeF &size)
{
    Geometry g;
    g.cx = size.width() / 2;
    g.left = g.cx - 170;
    // The size moves the road but never scales it: 400 × 700 gives cx = 200, left = 30, yB = 642
    // and yT = 342. Below a height of 358, yT is negative and the far end leaves the canvas.
    g.yB = size.height() - 58;
    g.yT = g.yB - 300;
    return g;
}

// One period slides the dashes by exactly one step, so at the wrap each dash lands where its
// neighbour was and no jump shows. The 26.4 s cycle holds 24 dash periods and 11 pulse periods, so
// both also meet when v returns to 0; changing one of these durations must keep the ratios whole.
double RoadPainter::dashStart(const Geometry &g, double t)
{
    const double m = std::fmod(t, dashPeriodSeconds);
    return g.yT - dashStep + (m / dashPeriodSeconds) * dashStep;
}

double RoadPainter::pulse(double t, double phase)
{
    // fmod keeps the sign of its first operand, so times before the lamp's phase come out
    // negative: t = 0 with phase 1.2 gives −0.5, which becomes 0.5, the brightest point.
    double q = std::fmod((t - phase) / pulsePeriodSeconds, 1.0);
    if (q < 0)
        q += 1.0;
    // Adding 1 to a tiny negative q can round to exactly 1.0, the same point of the wave as 0.
    if (q >= 1.0)
        q = 0.0;
    return 0.65 + 0.35 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * q));
}

namespace {
QColor goldAt(double alpha)
{
    QColor c = QColor::fromRgba(RoadPainter::gold);
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}
} // namespace

void RoadPainter::paintSurface(QPainter &painter, const QSizeF &size)
{
    const Geometry g = geometry(size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, g.yT, 0, g.yB);
    fill.setColorAt(0.0, QColor::fromRgba(0x473A2A1C));
    fill.setColorAt(0.55, QColor::fromRgba(0xD91E140D));
    fill.setColorAt(1.0, QColor::fromRgba(0xF2140D08));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPolygon(g.surface());

    // Without clearing the brush, the edge polygon would be filled with the gradient a second
    // time.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(0x47E6B87D), 1.5));
    painter.drawPolygon(g.edge());
    painter.restore();
}

void RoadPainter::paintDashes(QPainter &painter, const QSizeF &size, double t)
{
    const Geometry g = geometry(size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addPolygon(g.surface());
    clip.closeSubpath();
    painter.setClipPath(clip);
    const QColor dash = QColor::fromRgba(dashRgb);
    // The first dash starts up to one step above yT, so the clip reveals it gradually as it slides
    // in.
    for (double y = dashStart(g, t); y < g.yB; y += dashStep)
        painter.fillRect(QRectF(g.cx - dashWidth / 2, y, dashWidth, dashLength), dash);
    painter.restore();
}

void RoadPainter::paintLampHalo(QPainter &painter, QPointF centre, double scale, double g)
{
    const double r = 3 * scale;
    QRadialGradient halo(centre, 6 * r);
    halo.setColorAt(0.0, goldAt(0.28 * g));
    halo.setColorAt(1.0, goldAt(0.0));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(centre, 6 * r, 6 * r);
    painter.restore();
}

void RoadPainter::paintLampCore(QPainter &painter, QPointF centre, double scale, double g)
{
    const double r = 3 * scale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(goldAt(g));
    painter.drawEllipse(centre, r, r);
    painter.restore();
}

void RoadPainter::paint(QPainter &painter, const QSizeF &size, double v)
{
    const double t = seconds(v);
    paintSurface(painter, size);
    paintDashes(painter, size, t);
    const Geometry g = geometry(size);
    // Lamps come last so that their light lies over the surface and the dashes.
    for (const Lamp &lamp : lamps) {
        const QPointF c = g.lampCentre(lamp);
        if (!lampShown(c, size))
            continue;
        const double glow = pulse(t, lamp.phase);
        paintLampHalo(painter, c, lamp.scale, glow);
        paintLampCore(painter, c, lamp.scale, glow);
    }
}

} // namespace pw
