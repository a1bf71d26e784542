// Every picture the screen tests took on the software scene graph against the
// same picture taken on OpenGL: a fault that only one scene graph shows
// (something drawn in the wrong place, missing, or broken up) fails here.
//
// The two scene graphs may differ in how they smooth edges (glyphs drawn by
// FreeType against glyphs from a distance field, a texture filtered on the
// CPU against one filtered on the GPU), never in what is drawn where. So the
// pictures are compared in blocks of 2 × 2 pixels (an edge moved by a pixel
// mostly averages out), a block counts as different when one of its colour
// channels differs by more than `blockTolerance`, and a region fails when
// more than `regionShare` of its blocks differ. Regions are the tiles of a
// grid over the whole picture and, where a test named them beside the
// picture (NAME.regions.json: {"lamps": [x, y, w, h], …}), those too.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

const int block = qEnvironmentVariableIntValue("PW_BLOCK") ? qEnvironmentVariableIntValue("PW_BLOCK") : 2;
const int blockTolerance = qEnvironmentVariableIntValue("PW_TOL") ? qEnvironmentVariableIntValue("PW_TOL") : 48;
const double regionShare = qEnvironmentVariableIntValue("PW_SHARE") ? qEnvironmentVariableIntValue("PW_SHARE") / 1000.0 : 0.03;
const int tile = 64;

struct Region {
    QString name;
    QRect rect;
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
            const int n = block * block;
            out.setPixel(x, y, qRgb(r / n, g / n, b / n));
        }
    }
    return out;
}

int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QList<Region> namedRegions(const QString &picturePath)
{
    QList<Region> out;
    QFile f(QString(picturePath).replace(QLatin1String(".png"), QLatin1String(".regions.json")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QJsonObject o = QJsonDocument::fromJson(f.read(64 * 1024)).object();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const QJsonArray r = it.value().toArray();
        if (r.size() == 4)
            out.append({it.key(), QRectF(r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble())
                                      .toAlignedRect()});
    }
    return out;
}

} // namespace

class TestSceneCompare : public QObject {
    Q_OBJECT
private:
    const QDir m_software{QStringLiteral(PATHWEND_SHOTS_DIR)};
    const QDir m_opengl{QStringLiteral(PATHWEND_SHOTS_DIR "/opengl")};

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
        for (int y = 0; y < software.height(); y += tile)
            for (int x = 0; x < software.width(); x += tile)
                regions.append({QStringLiteral("tile %1,%2").arg(x).arg(y), QRect(x, y, tile, tile)});

        // Where they differ, in red over the software picture, for a look.
        QImage marked = software.convertToFormat(QImage::Format_RGB32);
        QStringList failed;
        for (const Region &region : std::as_const(regions)) {
            const QRect cells = QRect(region.rect.x() / block, region.rect.y() / block,
                                      (region.rect.width() + block - 1) / block,
                                      (region.rect.height() + block - 1) / block)
                                    .intersected(a.rect());
            if (cells.isEmpty())
                continue;
            int different = 0;
            for (int y = cells.top(); y <= cells.bottom(); ++y) {
                for (int x = cells.left(); x <= cells.right(); ++x) {
                    if (channelDifference(a.pixel(x, y), b.pixel(x, y)) > blockTolerance) {
                        ++different;
                        for (int dy = 0; dy < block; ++dy)
                            for (int dx = 0; dx < block; ++dx)
                                marked.setPixel(x * block + dx, y * block + dy, qRgb(255, 0, 0));
                    }
                }
            }
            const double share = double(different) / (cells.width() * cells.height());
            if (share > regionShare)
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
