// Every picture the screen tests took on the software scene graph against the
// same picture taken on OpenGL: a fault that only one scene graph shows
// (something drawn in the wrong place, missing, or broken up) fails here.
//
// The two scene graphs may differ in how they smooth edges (glyphs drawn by
// FreeType against glyphs from a distance field, a texture filtered on the
// CPU against one filtered on the GPU), never in what is drawn where. The
// pictures are compared in blocks of 2 × 2 pixels by mean colour, region by
// region: the tiles of a grid over the whole picture and, where a test named
// them beside the picture (NAME.regions.json), those too. A region fails when
// more than its rule's share of blocks differ (see sceneRule, pictureRule).
// The differing blocks are marked in red in a copy under differences/.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <algorithm>

namespace {

// Blocks of block × block pixels are compared by their mean colour.
constexpr int block = 2;
constexpr int tile = 64;

// How a region is compared.
struct Rule
{
    int radius;          // a block may match one this many blocks away
    int smoothTolerance; // colour difference allowed away from edges
    int edgeTolerance;   // … and on edges (local contrast above edgeContrast)
    double share;        // the part of a region's blocks that may differ
};
constexpr int edgeContrast = 32;
// The scene as Qt draws it: glyphs are rasterised differently on the two
// scene graphs (FreeType against distance fields), so edges may move by a
// pixel and differ a lot; smooth areas (glows, backgrounds) may not.
constexpr Rule sceneRule{1, 16, 64, 0.04};
// Our own pictures (textures painted on the CPU and drawn 1:1): the same
// picture on both, only filtered a little differently.
constexpr Rule pictureRule{0, 48, 48, 0.015};
// Large, dense text (a section at 1.4x): the two scene graphs draw its strokes
// a little heavier or lighter, in more blocks than the scene rule allows,
// though nothing is out of place; its tiles get a wider share.
constexpr Rule denseTextRule{1, 16, 64, 0.08};
bool denseText(const QString &picture) { return picture.startsWith(QLatin1String("section_text_")); }

struct Region
{
    QString name;
    QRect rect;
    Rule rule;
};

// The mean colour of each block of `image`, as a picture of blocks.
QImage blocks(const QImage &image)
{
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    QImage out(src.width() / block, src.height() / block, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < block; ++dy) {
                const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y * block + dy));
                for (int dx = 0; dx < block; ++dx) {
                    const QRgb p = line[x * block + dx];
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            }
            constexpr int n = block * block;
            out.setPixel(x, y, qRgb(r / n, g / n, b / n));
        }
    }
    return out;
}

int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The spread of brightness around the block at (x, y): high on an edge.
int localContrast(const QImage &img, int x, int y)
{
    int lo = 255 * 3, hi = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QRgb p = img.pixel(std::clamp(x + dx, 0, img.width() - 1), std::clamp(y + dy, 0, img.height() - 1));
            const int v = qRed(p) + qGreen(p) + qBlue(p);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return (hi - lo) / 3;
}

// How far the block at (x, y) of `a` is from its nearest match in `b`
// within `radius` blocks.
int nearestDifference(const QImage &a, const QImage &b, int x, int y, int radius)
{
    int best = 255;
    const QRgb p = a.pixel(x, y);
    for (int dy = -radius; dy <= radius && best > 0; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const int bx = x + dx, by = y + dy;
            if (bx >= 0 && by >= 0 && bx < b.width() && by < b.height())
                best = std::min(best, channelDifference(p, b.pixel(bx, by)));
        }
    }
    return best;
}

bool blockDiffers(const QImage &a, const QImage &b, int x, int y, const Rule &rule)
{
    const bool edge = std::max(localContrast(a, x, y), localContrast(b, x, y)) > edgeContrast;
    const int tolerance = edge ? rule.edgeTolerance : rule.smoothTolerance;
    return std::max(nearestDifference(a, b, x, y, rule.radius), nearestDifference(b, a, x, y, rule.radius)) > tolerance;
}

// NAME.regions.json beside a picture: {"lamps": [x, y, w, h], …} compared
// as the scene, {"slogan": {"rect": [x, y, w, h], "picture": true}, …} as
// one of our own pictures.
QList<Region> namedRegions(const QString &picturePath)
{
    QList<Region> out;
    QFile f(QString(picturePath).replace(QLatin1String(".png"), QLatin1String(".regions.json")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QJsonObject o = QJsonDocument::fromJson(f.read(64 * 1024)).object();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const bool picture = it.value().toObject().value(QLatin1String("picture")).toBool();
        const QJsonArray r =
            it.value().isArray() ? it.value().toArray() : it.value().toObject().value(QLatin1String("rect")).toArray();
        if (r.size() == 4)
            out.append({it.key(),
                        QRectF(r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble()).toAlignedRect(),
                        picture ? pictureRule : sceneRule});
    }
    return out;
}

} // namespace

class TestSceneCompare : public QObject
{
    Q_OBJECT
  private:
    const QDir m_software{qEnvironmentVariable("PATHWEND_SHOTS_DIR", QStringLiteral(PATHWEND_SHOTS_DIR))};
    const QDir m_opengl{m_software.filePath(QStringLiteral("opengl"))};

  private Q_SLOTS:
    void samePicture_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList names = m_software.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        QVERIFY2(!names.isEmpty(), "no pictures: the screen tests run first");
        for (const QString &name : names) {
            // The smoke test pictures the real program once, on the scene
            // graph it picks.
            if (!name.startsWith(QLatin1String("smoke_")))
                QTest::newRow(qPrintable(name)) << name;
        }
    }
    void samePicture()
    {
        QFETCH(QString, name);
        QVERIFY2(m_opengl.exists(name), "pictured on the software scene graph only");
        const QImage software(m_software.filePath(name));
        const QImage opengl(m_opengl.filePath(name));
        QVERIFY(!software.isNull() && !opengl.isNull());
        QCOMPARE(software.size(), opengl.size());

        const QImage a = blocks(software);
        const QImage b = blocks(opengl);
        QList<Region> regions = namedRegions(m_software.filePath(name));
        // A strip narrower than a tile at the right or bottom joins the tile
        // before it: a few blocks of a glyph cut by the edge are no region.
        const auto span = [](int at, int size) { return at + 2 * tile > size ? size - at : tile; };
        for (int y = 0; y < software.height(); y += span(y, software.height()))
            for (int x = 0; x < software.width(); x += span(x, software.width()))
                regions.append({QStringLiteral("tile %1,%2").arg(x).arg(y),
                                QRect(x, y, span(x, software.width()), span(y, software.height())),
                                denseText(name) ? denseTextRule : sceneRule});

        // Where they differ, in red over the software picture, for a look.
        QImage marked = software.convertToFormat(QImage::Format_RGB32);
        QStringList failed;
        for (const Region &region : std::as_const(regions)) {
            const QRect cells =
                QRect(region.rect.x() / block, region.rect.y() / block, (region.rect.width() + block - 1) / block,
                      (region.rect.height() + block - 1) / block)
                    .intersected(a.rect());
            if (cells.isEmpty())
                continue;
            int different = 0;
            for (int y = cells.top(); y <= cells.bottom(); ++y) {
                for (int x = cells.left(); x <= cells.right(); ++x) {
                    if (!blockDiffers(a, b, x, y, region.rule))
                        continue;
                    ++different;
                    for (int dy = 0; dy < block; ++dy)
                        for (int dx = 0; dx < block; ++dx)
                            marked.setPixel(x * block + dx, y * block + dy, qRgb(255, 0, 0));
                }
            }
            const double share = double(different) / (cells.width() * cells.height());
            if (share > region.rule.share)
                failed << QStringLiteral("%1 (%2 %)").arg(region.name).arg(100 * share, 0, 'f', 1);
        }
        if (!failed.isEmpty()) {
            const QDir diffs(m_software.filePath(QStringLiteral("differences")));
            QDir().mkpath(diffs.path());
            marked.save(diffs.filePath(name));
            QFAIL(qPrintable(QStringLiteral("differs from OpenGL in %1 (marked in %2)")
                                 .arg(failed.join(QLatin1String(", ")), diffs.filePath(name))));
        }
    }
};

QTEST_MAIN(TestSceneCompare)
#include "tst_scene_compare.moc"
