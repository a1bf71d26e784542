// Draws the two bundled images at 3x pixel density:
//   footprint_icon.png  one footprint for a 30 x 30 box  (90 x 90 px)
//   logo_walker.png     a walking figure for a 74 x 149 box (222 x 447 px)
// Both on a transparent background. Run with QT_QPA_PLATFORM=offscreen.
//
// With --icons DIR it draws the application icon instead, the walker on a
// night-coloured rounded square (the welcome scene's palette), once per hicolor size:
//   DIR/NxN/apps/pathwend.png for N in 16 24 32 48 64 128 256 512
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

constexpr qreal kScale = 3.0;

QImage canvas(int w, int h)
{
    QImage img(int(w * kScale), int(h * kScale), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(kScale);
    return img;
}

// A left foot seen from above: the sole as a waisted curve, five toes.
QImage drawFootprint()
{
    QImage img = canvas(30, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(15, 15);
    p.rotate(-12);
    p.translate(-15, -15);

    QLinearGradient fill(0, 4, 0, 29);
    fill.setColorAt(0, QColor(0xE8, 0xC9, 0xA0));
    fill.setColorAt(1, QColor(0xD4, 0xA5, 0x74));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);

    QPainterPath sole;
    sole.moveTo(15.5, 9.5);
    sole.cubicTo(20.5, 9.5, 21.5, 14.0, 20.0, 17.5);  // ball of the foot, outer side
    sole.cubicTo(19.0, 20.0, 19.5, 23.0, 19.0, 25.5); // waist, outer edge
    sole.cubicTo(18.5, 28.5, 12.5, 29.0, 12.0, 26.0); // heel
    sole.cubicTo(11.6, 23.5, 13.0, 21.0, 11.8, 18.0); // arch, inner edge
    sole.cubicTo(10.5, 14.5, 11.0, 9.5, 15.5, 9.5);
    p.drawPath(sole);

    // Toes, big toe on the inner (left) side, each a little smaller.
    const struct
    {
        qreal x, y, r;
    } toes[] = {
        {12.3, 6.6, 2.25}, {15.6, 5.4, 1.75}, {18.2, 6.0, 1.5}, {20.2, 7.6, 1.3}, {21.6, 9.9, 1.1},
    };
    for (const auto &t : toes)
        p.drawEllipse(QPointF(t.x, t.y), t.r, t.r * 1.15);
    return img;
}

// A walker in stride with a staff and a small pack, facing right, in a
// 74 x 149 box of the painter's coordinates.
void paintWalker(QPainter &p)
{

    const QColor gold(0xD4, 0xA5, 0x74);
    const QColor light(0xF3, 0xDE, 0xBE);
    const QColor brown(0x8B, 0x73, 0x55);

    // Soft glow behind the figure.
    QRadialGradient glow(QPointF(37, 52), 40);
    glow.setColorAt(0, QColor(0xF3, 0xDE, 0xBE, 90));
    glow.setColorAt(1, QColor(0xF3, 0xDE, 0xBE, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(37, 52), 40, 40);

    auto limb = [&](QPointF a, QPointF b, QPointF c, qreal width, const QColor &colour) {
        QPainterPath path(a);
        path.quadTo(b, c);
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };

    // Staff, held ahead.
    p.setPen(QPen(brown, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(56, 44), QPointF(62, 140));

    // Back leg and back arm in the shade colour.
    limb({35, 84}, {30, 106}, {20, 128}, 7.5, brown);
    limb({20, 128}, {17, 134}, {13, 137}, 6.0, brown);
    limb({36, 45}, {28, 58}, {25, 72}, 5.5, brown);

    // Pack on the back.
    QPainterPath pack;
    pack.addRoundedRect(QRectF(19, 38, 13, 24), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(brown);
    p.drawPath(pack);

    // Torso.
    QLinearGradient body(26, 36, 48, 88);
    body.setColorAt(0, light);
    body.setColorAt(1, gold);
    QPainterPath torso;
    torso.moveTo(31, 38);
    torso.cubicTo(38, 33, 46, 36, 46, 44);
    torso.cubicTo(46, 60, 44, 74, 42, 88);
    torso.lineTo(30, 88);
    torso.cubicTo(29, 72, 27, 52, 31, 38);
    p.setBrush(body);
    p.drawPath(torso);

    // Front leg stepping forward, front arm reaching for the staff.
    limb({38, 84}, {47, 104}, {50, 130}, 8.0, gold);
    limb({50, 130}, {54, 136}, {60, 137}, 6.0, gold);
    limb({41, 44}, {50, 52}, {57, 56}, 5.5, gold);

    // Head, tilted slightly forward, with a wide-brimmed hat.
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(QPointF(41, 26), 8.5, 9.0);
    p.setBrush(brown);
    QPainterPath hat;
    hat.moveTo(29, 21);
    hat.cubicTo(34, 18, 48, 17, 54, 20);
    hat.cubicTo(50, 22, 33, 23, 29, 21);
    p.drawPath(hat);
    p.drawRoundedRect(QRectF(34.5, 12.5, 13, 8), 3.5, 3.5);
}

QImage drawWalker()
{
    QImage img = canvas(74, 149);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paintWalker(p);
    return img;
}

// The application icon at `size` pixels: drawn at each size rather than
// scaled from one picture, so the small ones stay crisp.
QImage drawIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const qreal margin = s / 32.0;
    const QRectF box(margin, margin, s - 2 * margin, s - 2 * margin);
    QLinearGradient night(box.topLeft(), box.bottomLeft());
    night.setColorAt(0, QColor(0x2A, 0x1F, 0x15));
    night.setColorAt(1, QColor(0x0E, 0x0B, 0x07));
    p.setPen(Qt::NoPen);
    p.setBrush(night);
    p.drawRoundedRect(box, s * 0.2, s * 0.2);
    // The walker fills most of the height, centred; its box is 74 x 149.
    const qreal scale = box.height() * 0.82 / 149.0;
    p.translate(box.center().x() - 37 * scale, box.center().y() - 74.5 * scale);
    p.scale(scale, scale);
    paintWalker(p);
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--icons") {
        const QDir root(QString::fromLocal8Bit(argv[2]));
        for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
            const QString dir = QStringLiteral("%1x%1/apps").arg(size);
            if (!root.mkpath(dir) || !drawIcon(size).save(root.filePath(dir + QStringLiteral("/pathwend.png"))))
                return 1;
        }
        return 0;
    }
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets/images");
    QDir().mkpath(out);
    const bool ok = drawFootprint().save(QDir(out).filePath(QStringLiteral("footprint_icon.png"))) &&
                    drawWalker().save(QDir(out).filePath(QStringLiteral("logo_walker.png")));
    return ok ? 0 : 1;
}
