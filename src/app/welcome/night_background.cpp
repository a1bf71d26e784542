#include "night_background.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace pw {

namespace {
struct Rgb
{
    double r, g, b;
};
Rgb rgb(QRgb c) { return {double(qRed(c)), double(qGreen(c)), double(qBlue(c))}; }
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
} // namespace

QColor NightBackground::colourAt(QPointF p, const QSizeF &size)
{
    const double h = size.height();
    const double t = h > 0 ? std::clamp(p.y() / h, 0.0, 1.0) : 0.0;
    // The gradient's stops are opaque, so the night under them never shows.
    Rgb c = t <= 0.4 ? mix(rgb(top), rgb(middle), t / 0.4) : mix(rgb(middle), rgb(bottom), (t - 0.4) / 0.6);
    const QPointF centre(size.width() / 2, h / 2 * (1 + 1.05));
    const double radius = 0.9 * std::min(size.width(), h);
    if (radius > 0) {
        const double r = std::hypot(p.x() - centre.x(), p.y() - centre.y());
        const double a = qAlpha(glow) / 255.0 * std::max(0.0, 1 - r / radius);
        c = mix(c, rgb(glow), a);
    }
    return QColor::fromRgb(int(std::lround(c.r)), int(std::lround(c.g)), int(std::lround(c.b)));
}

void NightBackground::buildMesh(VertexMesh &mesh) const
{
    const QSizeF size = this->size();
    // Cells about 40 px wide; a row on the gradient's middle stop, so the
    // vertical gradient is exact and the glow's cone close to it.
    constexpr int columns = 24;
    constexpr int rows = 20;
    std::vector<double> xs;
    std::vector<double> ys;
    for (int i = 0; i <= columns; ++i)
        xs.push_back(size.width() * i / columns);
    for (int j = 0; j <= rows; ++j)
        ys.push_back(size.height() * j / rows);
    ys.push_back(size.height() * 0.4);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    mesh.grid(xs, ys, [&size](QPointF p) { return colourAt(p, size); });
}

void NightBackground::paint(QPainter &painter) const
{
    const QRectF box(QPointF(0, 0), size());
    QLinearGradient night(box.topLeft(), box.bottomLeft());
    night.setColorAt(0, QColor::fromRgba(top));
    night.setColorAt(0.4, QColor::fromRgba(middle));
    night.setColorAt(1, QColor::fromRgba(bottom));
    painter.fillRect(box, night);
    // The glow fades linearly from its centre to its rim: a radial gradient
    // of its colour from its own alpha to none, laid over the night.
    const double radius = 0.9 * std::min(box.width(), box.height());
    if (radius <= 0)
        return;
    QRadialGradient glowing(QPointF(box.width() / 2, box.height() / 2 * (1 + 1.05)), radius);
    glowing.setColorAt(0, QColor::fromRgba(glow));
    glowing.setColorAt(1, QColor::fromRgba(glow & 0x00FFFFFF));
    painter.fillRect(box, glowing);
}

} // namespace pw
