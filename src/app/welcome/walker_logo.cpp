/*
 * Paints a round emblem with an optional shadow below it and a picture on top, and offers the
 * result as a cached item. The item's setters store a value and invalidate the cache;
 * contentRect() and paintContent() pass the same stored size and glow to the composition, so the
 * reserved area matches what is painted. The emblem and the picture are both laid out in a
 * 200-unit square and scaled to the requested size.
 */
#include "walker_logo.h"

#include "painters/soft_shadow.h"

#include <QPainter>
#include <QPen>

namespace pw {

QPainterPath WalkerLogoPainter::_groundPath()
{
    QPainterPath path(QPointF(8, 160));
    QPointF control(18, 154);
    QPointF start(8, 160);
    // Mirroring puts the control points at (18, 154), (38, 166), (58, 154) and so on, so
    // neighbouring waves share a tangent and join without a kink. Each curve swings 3 units from y
    // = 160, half its control point's distance.
    for (int i = 0; i < 9; ++i) {
        if (i > 0) // the previous control point mirrored through this start
            control = QPointF(2 * start.x() - control.x(), 320 - control.y());
        const QPointF end(start.x() + 20, 160);
        path.quadTo(control, end);
        start = end;
    }
    path.lineTo(188, 192);
    path.lineTo(8, 192);
    path.closeSubpath();
    return path;
}

void WalkerLogoPainter::paint(QPainter &painter, const QSizeF &size)
{
    const QColor gold = QColor::fromRgba(lightGold);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // All later numbers, pen widths included, are in design units: in a 56 × 56 box the factor is
    // 0.28 and the 3.5 ring is drawn 0.98 wide.
    painter.scale(size.width() / 200.0, size.height() / 200.0);

    painter.setPen(QPen(gold, 3.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(100, 100), 92, 92);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(navy));
    painter.drawEllipse(QPointF(100, 100), 84, 84);

    const QPainterPath ground = _groundPath();
    QPainterPath clip;
    // The ring covers radii 90.25 to 93.75, so a clip at 90.5 lets the ground reach just under it
    // and leaves no gap. The ground's straight sides and bottom line lie outside this circle, so
    // its visible lower outline is the circle's.
    clip.addEllipse(QPointF(100, 100), 90.5, 90.5);
    painter.save();
    painter.setClipPath(clip);
    painter.fillPath(ground, gold);
    painter.restore();

    painter.save();
    painter.setClipPath(clip);
    QPen edge(gold, 4.5);
    edge.setCapStyle(Qt::RoundCap);
    painter.strokePath(ground, edge);
    painter.restore();

    QPainterPath star;
    star.moveTo(52, 19.9);
    star.lineTo(53.5, 27);
    star.lineTo(52, 46);
    star.lineTo(50.5, 27);
    star.closeSubpath();
    star.moveTo(42.9, 27);
    star.lineTo(52, 25.5);
    star.lineTo(61.1, 27);
    star.lineTo(52, 28.5);
    star.closeSubpath();
    // The two diamonds overlap in the middle; the default odd-even rule would leave a hole there.
    star.setFillRule(Qt::WindingFill);
    painter.fillPath(star, gold);
    painter.restore();
}

namespace {
constexpr QRgb glowColour = 0x40E6B87D;
constexpr double glowOffset = 6;
constexpr double glowBlur = 18;
} // namespace

QRectF WalkerLogoComposition::paintedArea(double size, bool glow)
{
    const QRectF box(0, 0, size, size);
    // The shadow is shifted down, so the union makes sure that the box itself stays covered too.
    return glow ? box.united(SoftShadow::bounds(box, {0, glowOffset}, glowBlur)) : box;
}

std::shared_ptr<const QImage> WalkerLogoComposition::walkerImage()
{
    static std::weak_ptr<const QImage> shared;
    std::shared_ptr<const QImage> image = shared.lock();
    if (!image) {
        // If loading fails, the pointer is still set but holds a null image, which paint() skips;
        // paintContent() can therefore dereference it without a test.
        image = std::make_shared<const QImage>(QStringLiteral(":/assets/images/logo_walker.png"));
        shared = image;
    }
    return image;
}

void WalkerLogoComposition::paint(QPainter &painter, double size, bool glow, const QImage &walker)
{
    if (glow) {
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, size, size));
        SoftShadow::paint(painter, circle, QColor::fromRgba(glowColour), {0, glowOffset}, glowBlur);
    }
    WalkerLogoPainter::paint(painter, QSizeF(size, size));
    if (walker.isNull())
        return;
    const double u = size / 200.0;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(u, u);
    // The transforms act on the picture in reverse order: the pivot moves to the origin, the
    // picture turns, and the pivot moves back. The pivot, about (175.7, 152.7), thus stays where
    // it is.
    painter.translate(walkerPivot);
    painter.rotate(walkerTurnDegrees);
    painter.translate(-walkerPivot);
    painter.drawImage(walkerRect, walker);
    painter.restore();
}

WalkerLogo::WalkerLogo(QQuickItem *parent) : CachedTextureItem(parent) { setImplicitSize(m_size, m_size); }

void WalkerLogo::setSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    // The implicit size has to follow m_size, as it is what layouts read; the signal comes last,
    // so its handlers find the new state in place.
    setImplicitSize(size, size);
    invalidate();
    Q_EMIT sizeChanged();
}

void WalkerLogo::setGlow(bool glow)
{
    if (glow == m_glow)
        return;
    m_glow = glow;
    invalidate();
    Q_EMIT glowChanged();
}

QRectF WalkerLogo::contentRect() const { return WalkerLogoComposition::paintedArea(m_size, m_glow); }

void WalkerLogo::paintContent(QPainter &painter) const
{
    WalkerLogoComposition::paint(painter, m_size, m_glow, *m_walker);
}

} // namespace pw
