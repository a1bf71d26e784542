#include "welcome/particle_field.h"
#include "welcome/particle_system.h"
#include "welcome/road_painter.h"
#include "welcome/walker_logo.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <numbers>

using namespace pw;

namespace {

// A source that hands out 0.000, 0.001, 0.002, … and counts its draws.
struct Sequence
{
    int draws = 0;
    RandomSource source()
    {
        return [this] { return (draws++ % 1000) / 1000.0; };
    }
};

QImage render(const QSize &size, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p);
    return image;
}

bool near(QRgb a, QRgb b, int tol = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol && std::abs(qAlpha(a) - qAlpha(b)) <= tol;
}

QString hex(QRgb c) { return QString::number(c, 16); }

// Draws a mesh's triangles without smoothing, each in the colour of its
// first corner: exact inside a shape, where all three corners share it.
void paintMesh(QPainter &p, const pw::VertexMesh &mesh)
{
    const auto &v = mesh.vertices();
    const auto &idx = mesh.indices();
    p.setPen(Qt::NoPen);
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const QSGGeometry::ColoredPoint2D &c = v[idx[i]];
        p.setBrush(QColor::fromRgba(qUnpremultiply(qRgba(c.r, c.g, c.b, c.a))));
        const QPointF tri[3] = {
            {v[idx[i]].x, v[idx[i]].y}, {v[idx[i + 1]].x, v[idx[i + 1]].y}, {v[idx[i + 2]].x, v[idx[i + 2]].y}};
        p.drawPolygon(tri, 3);
    }
}

} // namespace

class TstWelcomePainters : public QObject
{
    Q_OBJECT
  private slots:
    // --- particle field -------------------------------------------------

    // Draw k (from 0) of a field is k / 1000: motes take seven draws each in
    // the order x, y, vx, vy, radius, alpha, phase; embers then six each.
    void creationDrawOrder_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected");
        const double w = 300, h = 500;
        const double twoPi = 2 * std::numbers::pi;
        auto r = [](int k) { return k / 1000.0; };
        QTest::newRow("dust0.x") << "dust0.x" << r(0) * w;
        QTest::newRow("dust0.y") << "dust0.y" << r(1) * h;
        QTest::newRow("dust0.vx") << "dust0.vx" << 0.25 + 0.65 * r(2);
        QTest::newRow("dust0.vy") << "dust0.vy" << 0.1 + 0.25 * r(3);
        QTest::newRow("dust0.radius") << "dust0.radius" << 0.6 + 1.6 * r(4);
        QTest::newRow("dust0.alpha") << "dust0.alpha" << 0.05 + 0.22 * r(5);
        QTest::newRow("dust0.phase") << "dust0.phase" << twoPi * r(6);
        QTest::newRow("dust1.x") << "dust1.x" << r(7) * w;
        QTest::newRow("dust41.phase") << "dust41.phase" << twoPi * r(41 * 7 + 6);
        const int e0 = 42 * 7;
        QTest::newRow("ember0.x") << "ember0.x" << w * (0.32 + 0.36 * r(e0));
        QTest::newRow("ember0.y") << "ember0.y" << h * (0.55 + 0.45 * r(e0 + 1));
        QTest::newRow("ember0.rise") << "ember0.rise" << 0.35 + 0.75 * r(e0 + 2);
        QTest::newRow("ember0.drift") << "ember0.drift" << (r(e0 + 3) - 0.5) * 0.3;
        QTest::newRow("ember0.radius") << "ember0.radius" << 1 + 1.8 * r(e0 + 4);
        QTest::newRow("ember0.phase") << "ember0.phase" << twoPi * r(e0 + 5);
        QTest::newRow("ember25.phase") << "ember25.phase" << twoPi * r(e0 + 25 * 6 + 5);
    }
    void creationDrawOrder()
    {
        QFETCH(QString, field);
        QFETCH(double, expected);
        Sequence seq;
        ParticleSystem system(seq.source());
        QVERIFY(system.resize(QSizeF(300, 500)));
        QCOMPARE(seq.draws, 42 * 7 + 26 * 6);
        QCOMPARE(int(system.dust().size()), 42);
        QCOMPARE(int(system.embers().size()), 26);
        const Dust &d0 = system.dust()[0];
        const Dust &d1 = system.dust()[1];
        const Dust &d41 = system.dust()[41];
        const Ember &e0 = system.embers()[0];
        const Ember &e25 = system.embers()[25];
        const QHash<QString, double> values{{"dust0.x", d0.x},           {"dust0.y", d0.y},
                                            {"dust0.vx", d0.vx},         {"dust0.vy", d0.vy},
                                            {"dust0.radius", d0.radius}, {"dust0.alpha", d0.alpha},
                                            {"dust0.phase", d0.phase},   {"dust1.x", d1.x},
                                            {"dust41.phase", d41.phase}, {"ember0.x", e0.x},
                                            {"ember0.y", e0.y},          {"ember0.rise", e0.rise},
                                            {"ember0.drift", e0.drift},  {"ember0.radius", e0.radius},
                                            {"ember0.phase", e0.phase},  {"ember25.phase", e25.phase}};
        QVERIFY(values.contains(field));
        QCOMPARE(values.value(field), expected);
    }

    // With a seeded generator every value lies in its stated range.
    void creationRanges()
    {
        QRandomGenerator gen(20261215);
        ParticleSystem system([&gen] { return gen.generateDouble(); });
        QVERIFY(system.resize(QSizeF(230, 370)));
        for (const Dust &d : system.dust()) {
            QVERIFY(d.x >= 0 && d.x < 230 && d.y >= 0 && d.y < 370);
            QVERIFY(d.vx >= 0.25 && d.vx < 0.9 && d.vy >= 0.1 && d.vy < 0.35);
            QVERIFY(d.radius >= 0.6 && d.radius < 2.2 && d.alpha >= 0.05 && d.alpha < 0.27);
        }
        for (const Ember &e : system.embers()) {
            QVERIFY(e.x >= 230 * 0.32 && e.x < 230 * 0.68 && e.y >= 370 * 0.55 && e.y < 370);
            QVERIFY(e.rise >= 0.35 && e.rise < 1.1 && e.drift >= -0.15 && e.drift < 0.15);
            QVERIFY(e.radius >= 1 && e.radius < 2.8);
        }
    }

    void ticksBeforeSizeOnlyRecordTime()
    {
        Sequence seq;
        ParticleSystem system(seq.source());
        QVERIFY(!system._onTick(16));
        QVERIFY(!system.resize(QSizeF(0, 400)));
        QVERIFY(!system.resize(QSizeF(300, 0)));
        QVERIFY(!system._onTick(400));
        QCOMPARE(seq.draws, 0);
        QCOMPARE(system.repaintCounter(), quint64(0));
        QCOMPARE(system.runningTimeMs(), 0.0);
        QVERIFY(system.resize(QSizeF(300, 400)));
        // The first tick after sizing counts only the time since the last tick.
        const Dust before = system.dust()[0];
        QVERIFY(system._onTick(400 + 16.6667));
        QVERIFY(std::abs(system.runningTimeMs() - 16.6667) < 1e-9);
        QVERIFY(std::abs(system.dust()[0].x - (before.x + before.vx)) < 1e-9);
    }

    // dt = 0 changes nothing; a 60-Hz frame moves one step; a 200-ms frame
    // moves three steps, never more.
    void frameSteps_data()
    {
        QTest::addColumn<double>("dt");
        QTest::addColumn<double>("k");
        QTest::newRow("no time passed") << 0.0 << 0.0;
        QTest::newRow("one 60-Hz frame") << 16.6667 << 1.0;
        QTest::newRow("half a frame") << 8.33335 << 0.5;
        QTest::newRow("50 ms") << 50.0001 << 3.0;
        QTest::newRow("200 ms") << 200.0 << 3.0;
    }
    void frameSteps()
    {
        QFETCH(double, dt);
        QFETCH(double, k);
        QRandomGenerator gen(7);
        ParticleSystem system([&gen] { return gen.generateDouble(); });
        system.resize(QSizeF(2000, 2000)); // large enough that nothing wraps
        QVERIFY(system._onTick(1000));
        const std::vector<Dust> dust = system.dust();
        const std::vector<Ember> embers = system.embers();
        const quint64 counter = system.repaintCounter();
        const double running = system.runningTimeMs();

        QCOMPARE(system._onTick(1000 + dt), dt > 0);
        QCOMPARE(system.repaintCounter(), counter + (dt > 0 ? 1 : 0));
        for (size_t i = 0; i < dust.size(); ++i) {
            const Dust &now = system.dust()[i];
            QVERIFY(std::abs(now.x - (dust[i].x + dust[i].vx * k)) < 1e-9);
            QVERIFY(std::abs(now.y - (dust[i].y + dust[i].vy * k)) < 1e-9);
            QVERIFY(std::abs(now.phase - (dust[i].phase + 0.04 * k)) < 1e-9);
        }
        for (size_t i = 0; i < embers.size(); ++i) {
            const Ember &was = embers[i];
            const Ember &now = system.embers()[i];
            QVERIFY(std::abs(now.y - (was.y - was.rise * k)) < 1e-9);
            // Sway uses the phase from before the tick and the new running time.
            const double sway = 0.2 * std::sin((running + dt) / 900.0 + was.phase);
            QVERIFY(std::abs(now.x - (was.x + (was.drift + sway) * k)) < 1e-9);
            QVERIFY(std::abs(now.phase - (was.phase + 0.06 * k)) < 1e-9);
        }
    }

    void dustWraps()
    {
        Sequence seq;
        ParticleSystem system(seq.source());
        system.resize(QSizeF(300, 400));
        QVERIFY(system._onTick(1));
        auto &dust = system.dustForTest();
        dust[0] = Dust{307.9, 100, 0.5, 0.2, 1, 0.1, 0}; // passes x = W + 8
        dust[1] = Dust{50, 407.9, 0.3, 0.5, 1, 0.1, 0};  // passes y = H + 8
        dust[2] = Dust{307.5, 100, 0.4, 0.2, 1, 0.1, 0}; // reaches x = W + 7.9 only
        const int drawsBefore = seq.draws;
        const double expectedY = (drawsBefore % 1000) / 1000.0 * 400;
        QVERIFY(system._onTick(1 + 16.6667));
        QCOMPARE(dust[0].x, -8.0);
        QCOMPARE(dust[0].y, expectedY); // a fresh random height
        QCOMPARE(dust[1].y, -8.0);
        QVERIFY(std::abs(dust[1].x - 50.3) < 1e-9); // same x
        QVERIFY(std::abs(dust[2].x - 307.9) < 1e-9);
        QVERIFY(seq.draws >= drawsBefore + 1);
    }

    void emberRespawnsLowInTheMiddle()
    {
        Sequence seq;
        ParticleSystem system(seq.source());
        system.resize(QSizeF(300, 400));
        QVERIFY(system._onTick(1));
        auto &embers = system.embersForTest();
        embers[0] = Ember{20, -9.5, 1.0, 0, 1, 0};    // rises above y = −10
        embers[1] = Ember{-40, 100, 0.5, -0.1, 1, 0}; // far past the left edge: never wrapped sideways
        // Keep every other ember from respawning so the draw count is known.
        for (size_t i = 2; i < embers.size(); ++i)
            embers[i].y = 200;
        const int k = seq.draws;
        QVERIFY(system._onTick(1 + 16.6667));
        QCOMPARE(seq.draws, k + 2);
        QCOMPARE(embers[0].y, 400 * (0.6 + 0.4 * ((k % 1000) / 1000.0)));
        QCOMPARE(embers[0].x, 300 * (0.32 + 0.36 * (((k + 1) % 1000) / 1000.0)));
        QVERIFY(embers[1].x < -40 + 0.5);
        QVERIFY(std::abs(embers[1].y - 99.5) < 1e-9);
    }

    void resizeReplacesAll()
    {
        Sequence seq;
        ParticleSystem system(seq.source());
        QVERIFY(system.resize(QSizeF(300, 400)));
        QVERIFY(system._onTick(10));
        QVERIFY(system._onTick(30));
        const int draws = seq.draws;
        QVERIFY(!system.resize(QSizeF(300, 400))); // same size: kept
        QCOMPARE(seq.draws, draws);
        QVERIFY(system.resize(QSizeF(600, 200)));
        QCOMPARE(seq.draws, draws + 42 * 7 + 26 * 6);
        QCOMPARE(int(system.dust().size()), 42);
        QCOMPARE(int(system.embers().size()), 26);
        QCOMPARE(system.fieldSize(), QSizeF(600, 200));
        // The new set is made for the new size.
        QCOMPARE(system.dust()[0].x, ((draws) % 1000) / 1000.0 * 600);
        for (const Ember &e : system.embers())
            QVERIFY(e.y >= 200 * 0.55);
    }

    // No particle is reallocated after _init: the objects stay where they are.
    void ticksKeepParticlesInPlace()
    {
        QRandomGenerator gen(3);
        ParticleSystem system([&gen] { return gen.generateDouble(); });
        system.resize(QSizeF(120, 90));
        const Dust *dust = system.dust().data();
        const Ember *embers = system.embers().data();
        for (int i = 1; i <= 2000; ++i)
            system._onTick(i * 16.6667);
        QCOMPARE(system.dust().data(), dust);
        QCOMPARE(system.embers().data(), embers);
        QCOMPARE(system.repaintCounter(), quint64(2000));
    }

    // Dust first, then each ember's core under its halo, in the stated colours.
    void particlePainting()
    {
        Sequence seq;
        ParticleSystem system(seq.source());
        system.resize(QSizeF(100, 100));
        for (Dust &d : system.dustForTest())
            d = Dust{10, 10, 0, 0, 2.2, 0.25, std::numbers::pi / 2};
        for (Ember &e : system.embersForTest())
            e = Ember{60, 60, 0, 0, 2.0, -std::numbers::pi / 2}; // glow 0.1
        system.embersForTest()[0].x = 80;
        system.embersForTest()[0].phase = std::numbers::pi / 2; // glow 1
        // The mesh (OpenGL) and the discs painted (the software scene graph)
        // draw the same.
        pw::VertexMesh mesh;
        ParticlePainter::build(mesh, system);
        for (bool painted : {false, true}) {
            const QImage img = render({100, 100}, [&](QPainter &p) {
                p.setRenderHint(QPainter::Antialiasing, false);
                if (painted)
                    ParticlePainter::paint(p, system);
                else
                    paintMesh(p, mesh);
            });
            // 42 motes at opacity 0.25 stacked on one spot.
            const double dustAlpha = 1 - std::pow(1 - 0.25, 42);
            const QRgb dust = img.pixel(10, 10);
            QVERIFY2(std::abs(qAlpha(dust) - dustAlpha * 255) < 3, qPrintable(hex(dust)));
            QVERIFY2(near(qUnpremultiply(dust) | 0xFF000000, 0xFFC4A484, 2), qPrintable(hex(dust)));
            // The bright ember: core 0.85, then the halo (0.14) over it.
            const QRgb core = img.pixel(80, 60);
            const double a = 0.85 + 0.14 * (1 - 0.85);
            QVERIFY2(std::abs(qAlpha(core) - a * 255) < 3, qPrintable(hex(core)));
            QVERIFY2(near(qUnpremultiply(core) | 0xFF000000, 0xFFE6B87D, 2), qPrintable(hex(core)));
            // Its halo alone, 2.6 × radius out.
            const QRgb halo = img.pixel(84, 60);
            QVERIFY2(std::abs(qAlpha(halo) - 0.14 * 255) < 3, qPrintable(hex(halo)));
            QCOMPARE(qAlpha(img.pixel(90, 60)), 0);
        }
    }

    // --- road ------------------------------------------------------------

    void roadCorners()
    {
        const QSize size(400, 400); // cx 200, L 30, yB 342, yT 42
        const auto g = RoadPainter::geometry(size);
        QCOMPARE(g.cx, 200.0);
        QCOMPARE(g.left, 30.0);
        QCOMPARE(g.yB, 342.0);
        QCOMPARE(g.yT, 42.0);
        const QImage img = render(size, [&](QPainter &p) { RoadPainter::paintSurface(p, size); });
        // Just inside and just outside each corner.
        QVERIFY(qAlpha(img.pixel(33, 340)) > 200); // base left, near 0xF2
        QCOMPARE(qAlpha(img.pixel(26, 340)), 0);
        QVERIFY(qAlpha(img.pixel(366, 340)) > 200); // base right
        QCOMPARE(qAlpha(img.pixel(373, 340)), 0);
        QVERIFY(qAlpha(img.pixel(162, 44)) > 0); // far left (x = 159.2)
        QCOMPARE(qAlpha(img.pixel(156, 44)), 0);
        QVERIFY(qAlpha(img.pixel(237, 44)) > 0); // far right (x = 240.8)
        QCOMPARE(qAlpha(img.pixel(243, 44)), 0);
        QCOMPARE(qAlpha(img.pixel(200, 39)), 0);  // nothing above yT
        QCOMPARE(qAlpha(img.pixel(200, 345)), 0); // nor below yB
        // The gradient: faint at the far end, dense at the base; at 55 % it
        // reaches 0xD9 (the edge line is far from the centre there).
        QVERIFY(std::abs(qAlpha(img.pixel(200, 207)) - 0xD9) <= 3);
        QVERIFY(std::abs(qAlpha(img.pixel(200, 341)) - 0xF2) <= 4);
    }

    // At v = 0 the first dash starts at yT − 26 (cut by the clip), so the
    // first visible one runs yT … yT + 12; half a period later they have slid
    // 13 towards the viewer.
    void dashes_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<int>("dashRow");
        QTest::addColumn<int>("gapRow");
        QTest::newRow("v = 0") << 0.0 << 42 + 6 << 42 + 18;
        QTest::newRow("half a dash period") << 0.55 / 26.4 << 42 + 18 << 42 + 6;
        QTest::newRow("end of the cycle equals the start") << 1.0 << 42 + 6 << 42 + 18;
    }
    void dashes()
    {
        QFETCH(double, v);
        QFETCH(int, dashRow);
        QFETCH(int, gapRow);
        const QSize size(400, 400);
        const auto g = RoadPainter::geometry(size);
        QCOMPARE(RoadPainter::dashStart(g, 0), g.yT - 26);
        const QImage img =
            render(size, [&](QPainter &p) { RoadPainter::paintDashes(p, size, RoadPainter::seconds(v)); });
        QVERIFY2(qAlpha(img.pixel(200, dashRow)) >= 0xBF - 2, qPrintable(hex(img.pixel(200, dashRow))));
        QCOMPARE(qAlpha(img.pixel(200, gapRow)), 0);
        QCOMPARE(qAlpha(img.pixel(203, dashRow)), 0); // 2 wide
        QCOMPARE(qAlpha(img.pixel(200, 30)), 0);      // the clip cuts the dash above yT
    }

    void lampPulse_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("phase");
        QTest::addColumn<double>("expected");
        QTest::newRow("T = 0, phase 0: dimmest") << 0.0 << 0.0 << 0.65;
        QTest::newRow("half a period: brightest") << 1.2 << 0.0 << 1.0;
        QTest::newRow("a quarter") << 0.6 << 0.0 << 0.825;
        QTest::newRow("phase 0.5 at T = 0")
            << 0.0 << 0.5 << 0.65 + 0.35 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * (1 - 0.5 / 2.4)));
        QTest::newRow("one full period") << 2.4 << 0.0 << 0.65;
        QTest::newRow("end of the cycle")
            << 26.4 << 1.5 << 0.65 + 0.35 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * (1 - 1.5 / 2.4)));
    }
    void lampPulse()
    {
        QFETCH(double, t);
        QFETCH(double, phase);
        QFETCH(double, expected);
        QVERIFY2(std::abs(RoadPainter::pulse(t, phase) - expected) < 1e-9,
                 qPrintable(QString::number(RoadPainter::pulse(t, phase))));
    }

    // Lamp 0 at T = 0 shines at 0.65: its core (alpha 0.65) over its halo
    // (alpha 0.28 × 0.65) over the road.
    void lampOnTheRoad()
    {
        const QSize size(400, 400);
        const QImage road = render(size, [&](QPainter &p) { RoadPainter::paintSurface(p, size); });
        const QImage full = render(size, [&](QPainter &p) { RoadPainter::paint(p, size, 0.0); });
        const QPoint c(200 - 108, 342 - 44);
        const double g = 0.65;
        const QRgb under = road.pixel(c);
        auto over = [](double srcA, double src, double dstPremul) { return srcA * src + (1 - srcA) * dstPremul; };
        const QColor gold = QColor::fromRgba(RoadPainter::gold);
        auto expect = [&](double channel, double roadPremul) {
            return over(g, channel, over(0.28 * g, channel, roadPremul));
        };
        const QRgb got = full.pixel(c);
        QVERIFY2(std::abs(qRed(got) - expect(gold.red(), qRed(under))) < 4, qPrintable(hex(got)));
        QVERIFY2(std::abs(qGreen(got) - expect(gold.green(), qGreen(under))) < 4, qPrintable(hex(got)));
        QVERIFY2(std::abs(qAlpha(got) - expect(255, qAlpha(under))) < 4, qPrintable(hex(got)));
        // A quarter of the way through its pulse it is brighter.
        const QImage later = render(size, [&](QPainter &p) { RoadPainter::paint(p, size, 1.2 / 26.4); });
        QVERIFY(qRed(later.pixel(c)) > qRed(got) + 10);
    }

    void lampsOutsideTheCanvasAreSkipped_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("shown");
        QTest::newRow("20 above") << -20.0 << true;
        QTest::newRow("just past 20 above") << -20.01 << false;
        QTest::newRow("20 below") << 120.0 << true;
        QTest::newRow("just past 20 below") << 120.01 << false;
        QTest::newRow("inside") << 50.0 << true;
    }
    void lampsOutsideTheCanvasAreSkipped()
    {
        QFETCH(double, y);
        QFETCH(bool, shown);
        QCOMPARE(RoadPainter::lampShown(QPointF(10, y), QSizeF(300, 100)), shown);
    }

    // A canvas shorter than 358 pushes the road's far end above the top and
    // lamps with it; a narrow one lets the base reach past both sides.
    void roadIsNotClippedToItsCanvas()
    {
        const QSizeF size(200, 150); // cx 100, yB 92, yT −208
        const auto g = RoadPainter::geometry(size);
        QCOMPARE(g.left, -70.0);
        QCOMPARE(g.yT, -208.0);
        int shown = 0;
        for (const auto &lamp : RoadPainter::lamps)
            shown += RoadPainter::lampShown(g.lampCentre(lamp), size) ? 1 : 0;
        QCOMPARE(shown, 2); // rises 44 and 74 (y 48 and 18); rise 120 puts lamp 2 at y = −28
        const QImage img = render(QSize(200, 150), [&](QPainter &p) { RoadPainter::paint(p, size, 0); });
        QVERIFY(qAlpha(img.pixel(0, 90)) > 200);
        QVERIFY(qAlpha(img.pixel(199, 90)) > 200);
    }

    // --- walker logo -----------------------------------------------------

    void groundPathControlPoints()
    {
        const QPainterPath path = WalkerLogoPainter::_groundPath();
        // Quadratic segments are kept as cubics: c1 = p0 + 2/3 (q − p0).
        QCOMPARE(path.elementAt(0).x, 8.0);
        QCOMPARE(path.elementAt(0).y, 160.0);
        QList<QPointF> controls;
        QPointF start(8, 160);
        int i = 1;
        for (int seg = 0; seg < 9; ++seg) {
            QCOMPARE(path.elementAt(i).type, QPainterPath::CurveToElement);
            const QPointF c1(path.elementAt(i).x, path.elementAt(i).y);
            const QPointF end(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
            controls << start + (c1 - start) * 1.5;
            QCOMPARE(end, QPointF(28 + 20 * seg, 160));
            start = end;
            i += 3;
        }
        for (int seg = 0; seg < 9; ++seg) {
            QVERIFY(std::abs(controls[seg].x() - (18 + 20 * seg)) < 1e-9);
            QVERIFY(std::abs(controls[seg].y() - (seg % 2 == 0 ? 154 : 166)) < 1e-9);
        }
        QCOMPARE(QPointF(path.elementAt(i).x, path.elementAt(i).y), QPointF(188, 192));
        QCOMPARE(QPointF(path.elementAt(i + 1).x, path.elementAt(i + 1).y), QPointF(8, 192));
    }

    // At 200 × 200 one pixel is one design unit.
    void emblemPixels_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<uint>("expected");
        const uint gold = WalkerLogoPainter::lightGold;
        const uint navy = WalkerLogoPainter::navy;
        QTest::newRow("ring top") << QPoint(100, 8) << gold;
        QTest::newRow("ring right") << QPoint(191, 100) << gold;
        QTest::newRow("disc") << QPoint(100, 60) << navy;
        QTest::newRow("star centre") << QPoint(52, 27) << gold;
        QTest::newRow("star lower ray") << QPoint(52, 31) << gold;
        QTest::newRow("beside the star") << QPoint(58, 33) << navy;
        QTest::newRow("hump crest at x = 98") << QPoint(98, 156) << gold; // wave at 157, edge from 154.75
        QTest::newRow("above the crest") << QPoint(98, 152) << navy;
        QTest::newRow("trough at x = 118") << QPoint(118, 158) << navy; // wave at 163, edge from 160.75
        QTest::newRow("ground below the trough") << QPoint(118, 164) << gold;
        QTest::newRow("ground fills to the ring") << QPoint(100, 188) << gold;
        QTest::newRow("outside the ring") << QPoint(2, 2) << 0u;
    }
    void emblemPixels()
    {
        QFETCH(QPoint, at);
        QFETCH(uint, expected);
        const QImage img = render({200, 200}, [](QPainter &p) { WalkerLogoPainter::paint(p, QSizeF(200, 200)); });
        QVERIFY2(near(img.pixel(at), expected, 6), qPrintable(hex(img.pixel(at))));
    }

    // A non-square canvas stretches the emblem in x and y separately.
    void emblemStretches()
    {
        const QImage img = render({400, 200}, [](QPainter &p) { WalkerLogoPainter::paint(p, QSizeF(400, 200)); });
        QVERIFY(near(img.pixel(200, 8), WalkerLogoPainter::lightGold, 6));
        QVERIFY(near(img.pixel(17, 100), WalkerLogoPainter::lightGold, 6));
        QVERIFY(near(img.pixel(104, 27), WalkerLogoPainter::lightGold, 6));
        QCOMPARE(qAlpha(img.pixel(8, 100)), 0);
    }

    // The walker picture lives while a logo does: the welcome scene gives it
    // back when it closes, and the logos of one scene share one copy.
    void walkerPictureReleasedWithTheLastLogo()
    {
        std::weak_ptr<const QImage> seen;
        {
            WalkerLogo bar, hero;
            seen = WalkerLogoComposition::walkerImage();
            QVERIFY(!seen.expired());
            QCOMPARE(seen.use_count(), 2);
        }
        QVERIFY(seen.expired());
    }

    void walkerPlacement()
    {
        QVERIFY(std::abs(WalkerLogoComposition::walkerPivot.x() - 175.65) < 0.005);
        QVERIFY(std::abs(WalkerLogoComposition::walkerPivot.y() - 152.70) < 0.005);
        QVERIFY(!WalkerLogoComposition::walkerImage()->isNull());
        // The 30-wide emblem and the 56-wide glowing one differ by the shadow.
        QCOMPARE(WalkerLogoComposition::paintedArea(30, false), QRectF(0, 0, 30, 30));
        const QRectF glow = WalkerLogoComposition::paintedArea(56, true);
        QVERIFY(glow.contains(QRectF(0, 0, 56, 56)));
        QVERIFY(glow.bottom() - 56 > glow.top() * -1); // the shadow lies 6 down
        const QImage img = render({200, 200}, [](QPainter &p) {
            WalkerLogoComposition::paint(p, 200, false, *WalkerLogoComposition::walkerImage());
        });
        const QImage bare = render({200, 200}, [](QPainter &p) { WalkerLogoPainter::paint(p, QSizeF(200, 200)); });
        // The walker lies inside its turned rectangle and nowhere left of it.
        int changedInside = 0, changedOutside = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                if (img.pixel(x, y) == bare.pixel(x, y))
                    continue;
                (x >= 95 && x <= 185 && y >= 10 && y <= 170 ? changedInside : changedOutside)++;
            }
        QVERIFY(changedInside > 500);
        QCOMPARE(changedOutside, 0);
    }
};

QTEST_MAIN(TstWelcomePainters)
#include "tst_welcome_painters.moc"
