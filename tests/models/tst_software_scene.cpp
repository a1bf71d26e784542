#include "painters/gradient_rect.h"
#include "painters/shadow.h"
#include "painters/soft_shadow.h"
#include "shell/scene_graph.h"

#include <QTest>

using namespace pw;

Q_DECLARE_METATYPE(pw::SceneGraph::Facts)

// What the software scene graph needs: when the app picks it, and the meshes
// painted on the CPU as the GPU draws them.
class TestSoftwareScene : public QObject
{
    Q_OBJECT

  private slots:
    void choice_data()
    {
        QTest::addColumn<SceneGraph::Facts>("facts");
        QTest::addColumn<bool>("software");
        using F = SceneGraph::Facts;
        QTest::newRow("X server with DRI") << F{false, false, QStringLiteral("xcb"), true} << false;
        QTest::newRow("X server without (Xvfb, remote X)") << F{false, false, QStringLiteral("xcb"), false} << true;
        QTest::newRow("Wayland with a render node") << F{false, false, QStringLiteral("wayland"), true} << false;
        QTest::newRow("Wayland without") << F{false, false, QStringLiteral("wayland-egl"), false} << true;
        QTest::newRow("software OpenGL asked for") << F{false, true, QStringLiteral("xcb"), true} << true;
        QTest::newRow("backend named: Qt decides") << F{true, true, QStringLiteral("xcb"), false} << false;
        QTest::newRow("other platforms: Qt decides") << F{false, false, QStringLiteral("windows"), false} << false;
        QTest::newRow("offscreen") << F{false, false, QStringLiteral("offscreen"), false} << false;
    }
    void choice()
    {
        QFETCH(SceneGraph::Facts, facts);
        QFETCH(bool, software);
        QCOMPARE(SceneGraph::choose(facts) == SceneGraph::Choice::Software, software);
        QVERIFY(!SceneGraph::reason(facts).isEmpty());
    }

    // A translucent square painted where the software scene graph shows it,
    // its sides on pixel edges: every pixel is drawn exactly once (nothing
    // inside is skipped or blended twice, nothing outside touched).
    void everyPixelDrawnOnce()
    {
        GradientRect square;
        square.setSize(QSizeF(8, 8));
        square.setFrom(QColor(255, 0, 0, 128));
        square.setTo(QColor(255, 0, 0, 128));
        QRectF rect;
        const QImage picture = square.picture(1, 1, &rect);
        QCOMPARE(rect, QRectF(0, 0, 8, 8));
        QCOMPARE(picture.size(), QSize(8, 8));
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(picture.pixel(x, y), qRgba(128, 0, 0, 128));
        }
    }

    // Smoothed edges at twice the pixels: the coverage adds up to the area.
    void smoothEdgesCoverTheArea_data()
    {
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("scale");
        QTest::newRow("box on whole pixels") << QSizeF(20, 10) << 0.0 << 1.0;
        QTest::newRow("box ending between pixels") << QSizeF(20.3, 10.7) << 0.0 << 1.0;
        QTest::newRow("rounded, device ratio 2") << QSizeF(20, 10) << 4.0 << 2.0;
    }
    void smoothEdgesCoverTheArea()
    {
        QFETCH(QSizeF, box);
        QFETCH(double, radius);
        QFETCH(double, scale);
        GradientRect item;
        item.setSize(box);
        item.setRadius(radius);
        const QImage picture = item.picture(scale, scale);
        double covered = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                covered += qAlpha(picture.pixel(x, y)) / 255.0;
        }
        const double area = (box.width() * box.height() - (4 - M_PI) * radius * radius) * scale * scale;
        QVERIFY2(std::abs(covered - area) < area * 0.01, qPrintable(QStringLiteral("%1 of %2").arg(covered).arg(area)));
    }

    // Colours blend across the box, and the border lies over the fill.
    void coloursBlendAndLayer()
    {
        GradientRect item;
        item.setSize(QSizeF(100, 100));
        item.setDiagonal(false);
        item.setFrom(Qt::black);
        item.setTo(Qt::red);
        item.setBorderColor(QColor(0, 0, 255, 128));
        item.setBorderWidth(25);
        const QImage picture = item.picture(1, 1);
        // Pixel 30's centre is at 30.5: red 0.305, inside the border.
        QVERIFY(std::abs(qRed(picture.pixel(30, 50)) - 78) <= 1);
        QCOMPARE(qBlue(picture.pixel(30, 50)), 0);
        // Half blue over red 0.805: red keeps half.
        const QRgb layered = picture.pixel(80, 50);
        QVERIFY(std::abs(qRed(layered) - 103) <= 1);
        QCOMPARE(qBlue(layered), 128);
        QCOMPARE(qAlpha(layered), 255);
    }

    void nothingToDraw()
    {
        GradientRect empty;
        QVERIFY(empty.picture(1, 1).isNull());
        Shadow clear;
        clear.setSize(QSizeF(10, 10));
        clear.setColor(Qt::transparent);
        QVERIFY(clear.picture(1, 1).isNull());
        // A Material shadow at elevation 0 (a disabled button's) is none.
        Shadow flat;
        flat.setSize(QSizeF(10, 10));
        flat.setElevation(0);
        QVERIFY(flat.picture(1, 1).isNull());
    }

    // The painted shadow is the same blurred box as the mesh: its strength
    // across an edge follows the Gaussian's integral, and a Material
    // elevation draws its three boxes.
    void paintedShadowIsTheBlurredBox()
    {
        Shadow shadow;
        shadow.setSize(QSizeF(30, 160));
        shadow.setColor(Qt::white);
        shadow.setBlur(10);
        QRectF rect;
        const QImage picture = shadow.picture(1, 1, &rect);
        const double sigma = SoftShadow::sigmaForBlur(10);
        QCOMPARE(rect, QRectF(rect.toAlignedRect())); // shown 1:1
        for (double x : {-5.0, -1.0, 2.0, 15.0}) {
            // Pixel x of the item has its centre at x + ½.
            const double expected = Shadow::coverage(x + 0.5, 0, 30, sigma);
            const double actual = qAlpha(picture.pixel(int(x - rect.x()), int(80 - rect.y()))) / 255.0;
            QVERIFY2(std::abs(actual - expected) < 0.03,
                     qPrintable(QStringLiteral("%1: %2 %3").arg(x).arg(actual).arg(expected)));
        }
        Shadow raised;
        raised.setSize(QSizeF(40, 40));
        raised.setElevation(6);
        QCOMPARE(raised.layers().size(), size_t(3));
        QCOMPARE(raised.layers()[1].box, QRectF(0, 6, 40, 40));
        raised.setElevation(7); // between two levels: the lower one
        QCOMPARE(raised.layers()[1].box, QRectF(0, 6, 40, 40));
        QVERIFY(!raised.picture(1, 1).isNull());
    }

    // Blurred masks are kept for the next shadow of the same shape: one that
    // differs from the shadow painted before it in colour, blur, size or
    // place is still its own colour and its own blurred box.
    void shadowAfterAnotherIsItsOwn_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("blur");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("offsetY");
        QTest::newRow("same shape, another colour") << QColor(Qt::red) << 10.0 << 160.0 << 0.0;
        QTest::newRow("another blur") << QColor(Qt::white) << 4.0 << 160.0 << 0.0;
        QTest::newRow("another size") << QColor(Qt::white) << 10.0 << 120.0 << 0.0;
        QTest::newRow("moved") << QColor(Qt::white) << 10.0 << 160.0 << 3.0;
    }
    void shadowAfterAnotherIsItsOwn()
    {
        QFETCH(QColor, colour);
        QFETCH(double, blur);
        QFETCH(double, height);
        QFETCH(double, offsetY);
        Shadow before;
        before.setSize(QSizeF(30, 160));
        before.setColor(Qt::white);
        before.setBlur(10);
        QVERIFY(!before.picture(1, 1).isNull());

        Shadow shadow;
        shadow.setSize(QSizeF(30, height));
        shadow.setColor(colour);
        shadow.setBlur(blur);
        shadow.setOffsetY(offsetY);
        QRectF rect;
        const QImage picture = shadow.picture(1, 1, &rect);
        const double sigma = SoftShadow::sigmaForBlur(blur);
        const int y = int(height / 2 + offsetY - rect.y());
        for (double x : {-3.0, 2.0, 15.0}) {
            const double expected = Shadow::coverage(x + 0.5, 0, 30, sigma);
            const QRgb pixel = picture.pixel(int(x - rect.x()), y);
            const double actual = qAlpha(pixel) / 255.0;
            QVERIFY2(std::abs(actual - expected) < 0.03,
                     qPrintable(QStringLiteral("%1: %2 %3").arg(x).arg(actual).arg(expected)));
        }
        // Inside the box, where the shadow is at full strength: its colour.
        QCOMPARE(QColor::fromRgba(qUnpremultiply(picture.pixel(int(15 - rect.x()), y))).rgb(), colour.rgb());
        // The edges of the box along its length: the mask is as long as this box.
        QCOMPARE(rect.height(), QRectF(rect.toAlignedRect()).height());
        QVERIFY(std::abs(rect.height() - (height + 2 * SoftShadow::extent(blur))) <= 2);
    }

    // Masks let go of (as after the welcome): the next shadow of the same
    // shape blurs its own again, the same picture as from a kept mask.
    void shadowAfterMasksDroppedIsTheSame()
    {
        Shadow shadow;
        shadow.setSize(QSizeF(40, 60));
        shadow.setColor(Qt::black);
        shadow.setBlur(6);
        const QImage kept = shadow.picture(1, 1);
        QVERIFY(!kept.isNull());
        QCOMPARE(shadow.picture(1, 1), kept);
        SoftShadow::dropKeptMasks();
        QCOMPARE(shadow.picture(1, 1), kept);
    }

    // A blurred box keeps its shape: a round one (a round button's shadow)
    // is as strong at a distance along a diagonal as along an axis; a square
    // one is the product of its two blurred sides.
    void shadowTakesTheBoxShape_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("sigma");
        QTest::newRow("square") << 0.0 << 4.0;
        QTest::newRow("round, soft") << 28.0 << 4.0;
        QTest::newRow("round, wide") << 28.0 << 12.0;
    }
    void shadowTakesTheBoxShape()
    {
        QFETCH(double, radius);
        QFETCH(double, sigma);
        const QRectF box(0, 0, 56, 56);
        const QPointF c = box.center();
        // From the centre to the rim of the circle (the square's side) and a
        // little past it.
        for (double d : {26.0, 28.0, 32.0, 28 + 2 * sigma}) {
            const double axis = pw::Shadow::strength(c - QPointF(d, 0), box, radius, sigma);
            const double diagonal = pw::Shadow::strength(c - QPointF(d, d) / std::sqrt(2.0), box, radius, sigma);
            const QString at = QStringLiteral("%1: %2 %3").arg(d).arg(axis).arg(diagonal);
            if (radius > 0)
                QVERIFY2(std::abs(axis - diagonal) < 0.03, qPrintable(at));
            else if (d >= 28) // a square reaches further along its diagonal
                QVERIFY2(diagonal > axis + 0.05, qPrintable(at));
        }
        const QPointF p(-3, 40);
        QVERIFY(std::abs(pw::Shadow::strength(p, box, 0, sigma) -
                         pw::Shadow::coverage(p.x(), 0, 56, sigma) * pw::Shadow::coverage(p.y(), 0, 56, sigma)) <
                1e-12);
    }
};

QTEST_MAIN(TestSoftwareScene)
#include "tst_software_scene.moc"
