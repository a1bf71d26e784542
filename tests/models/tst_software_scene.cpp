#include "painters/shadow_box.h"
#include "painters/vertex_mesh.h"
#include "shell/scene_graph.h"

#include <QTest>

using namespace pw;

Q_DECLARE_METATYPE(pw::SceneGraph::Facts)

// What the software scene graph needs: when the app picks it, and the meshes
// drawn on the CPU the way the GPU draws them.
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

    // A translucent square filled as a fan of triangles from its middle, its
    // sides and the fan's diagonals running through pixel centres: every
    // pixel is drawn exactly once (an edge shared by two triangles is neither
    // skipped nor blended twice; of the square's own sides, the top and left
    // ones draw their pixels, the bottom and right ones do not).
    void sharedEdgesDrawnOnce()
    {
        VertexMesh mesh;
        VertexMesh::Outline square;
        VertexMesh::roundedOutline(square, QRectF(2.5, 2.5, 8, 8), 0);
        mesh.fill(square, QColor(255, 0, 0, 128), false);
        QRectF rect;
        const QImage picture = mesh.rasterise(1, &rect);
        QCOMPARE(rect, QRectF(2, 2, 9, 9));
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const bool inside = x < 8 && y < 8;
                QCOMPARE(picture.pixel(x, y), inside ? qRgba(128, 0, 0, 128) : qRgba(0, 0, 0, 0));
            }
        }
    }

    // Smoothed edges at twice the pixels: the coverage adds up to the area.
    void smoothEdgesCoverTheArea_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("scale");
        QTest::newRow("box on whole pixels") << QRectF(0, 0, 20, 10) << 0.0 << 1.0;
        QTest::newRow("box between pixels") << QRectF(0.3, 0.7, 20, 10) << 0.0 << 1.0;
        QTest::newRow("rounded, device ratio 2") << QRectF(1.25, 0.5, 20, 10) << 4.0 << 2.0;
    }
    void smoothEdgesCoverTheArea()
    {
        QFETCH(QRectF, box);
        QFETCH(double, radius);
        QFETCH(double, scale);
        VertexMesh mesh;
        VertexMesh::Outline outline;
        VertexMesh::roundedOutline(outline, box, radius);
        mesh.fill(outline, QColor(Qt::white));
        const QImage picture = mesh.rasterise(scale, nullptr);
        double covered = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                covered += qAlpha(picture.pixel(x, y)) / 255.0;
        }
        const double area = (box.width() * box.height() - (4 - M_PI) * radius * radius) * scale * scale;
        QVERIFY2(std::abs(covered - area) < area * 0.01, qPrintable(QStringLiteral("%1 of %2").arg(covered).arg(area)));
    }

    // Colours blend across a cell, and later triangles lie over earlier ones.
    void coloursBlendAndLayer()
    {
        VertexMesh mesh;
        mesh.grid({0, 100}, {0, 10}, [](QPointF p) { return QColor::fromRgbF(float(p.x() / 100), 0, 0); });
        VertexMesh::Outline over;
        VertexMesh::roundedOutline(over, QRectF(60, 0, 40, 10), 0);
        mesh.fill(over, QColor(0, 0, 255, 128), false);
        const QImage picture = mesh.rasterise(1, nullptr);
        // Pixel 20's centre is at 20.5: red 0.205.
        QVERIFY(std::abs(qRed(picture.pixel(20, 5)) - 52) <= 1);
        // Half blue over red 0.805: red keeps half.
        const QRgb layered = picture.pixel(80, 5);
        QVERIFY(std::abs(qRed(layered) - 103) <= 1);
        QCOMPARE(qBlue(layered), 128);
        QCOMPARE(qAlpha(layered), 255);
    }

    void nothingToDraw()
    {
        VertexMesh mesh;
        QVERIFY(mesh.rasterise(1, nullptr).isNull());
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
            const double axis = pw::ShadowBox::strength(c - QPointF(d, 0), box, radius, sigma);
            const double diagonal = pw::ShadowBox::strength(c - QPointF(d, d) / std::sqrt(2.0), box, radius, sigma);
            const QString at = QStringLiteral("%1: %2 %3").arg(d).arg(axis).arg(diagonal);
            if (radius > 0)
                QVERIFY2(std::abs(axis - diagonal) < 0.03, qPrintable(at));
            else if (d >= 28) // a square reaches further along its diagonal
                QVERIFY2(diagonal > axis + 0.05, qPrintable(at));
        }
        const QPointF p(-3, 40);
        QVERIFY(std::abs(pw::ShadowBox::strength(p, box, 0, sigma) -
                         pw::ShadowBox::coverage(p.x(), 0, 56, sigma) * pw::ShadowBox::coverage(p.y(), 0, 56, sigma)) <
                1e-12);
    }
};

QTEST_GUILESS_MAIN(TestSoftwareScene)
#include "tst_software_scene.moc"
