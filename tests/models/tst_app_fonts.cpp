#include "content/asset_paths.h"
#include "painters/emoji_images.h"
#include "shell/app_fonts.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QDirIterator>
#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>
#include <QSet>
#include <QTest>
#include <QTextLayout>

using namespace pw;

namespace {

// The family each run of `text` is drawn from, in order.
QStringList runFamilies(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns())
        families << run.rawFont().familyName();
    return families;
}

void collectStrings(const QJsonValue &v, QSet<char32_t> &out)
{
    if (v.isString()) {
        for (char32_t c : v.toString().toUcs4())
            if (c >= 0x3400)
                out.insert(c);
    } else if (v.isArray()) {
        for (const QJsonValue &e : v.toArray())
            collectStrings(e, out);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            collectStrings(QJsonValue(it.key()), out);
            collectStrings(it.value(), out);
        }
    }
}

} // namespace

class TestAppFonts : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase()
    {
        // No folder: nothing added, and the stand-ins still lead to a CJK face.
        QCOMPARE(AppFonts::install(QStringLiteral("/nonexistent/fonts")), 0);
        const QStringList families = runFamilies(QStringLiteral("第一程"), QFont(AppFonts::body()));
        QCOMPARE(families.size(), 1);
        QCOMPARE(families.first().toLower(), QStringLiteral("noto sans cjk sc"));

        const int added = AppFonts::install(QStringLiteral(PATHWEND_FONT_DIR));
        if (!PATHWEND_FONTS_CUT)
            QSKIP("The build cut no faces (no fontTools or no Noto CJK): nothing bundled to check");
        QCOMPARE(added, 4);
    }

    // Chinese is drawn from the bundled faces whatever family the text asks
    // for, in both weights; Latin in the system's default face stays its own.
    void chineseComesFromTheBundledFaces_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("drawnFrom");
        QTest::addColumn<QString>("style");
        const QString systemDefault = QGuiApplication::font().family();
        QTest::newRow("handbook text") << AppFonts::body() << false << QStringLiteral("第一程，第三里")
                                       << AppFonts::bundledSans() << "Regular";
        QTest::newRow("handbook bold") << AppFonts::body() << true << QStringLiteral("今日亮光")
                                       << AppFonts::bundledSans() << "Bold";
        // Was drawn from the first CJK face the font system ranked, a Japanese one.
        QTest::newRow("no family named") << systemDefault << false << QStringLiteral("直骨门")
                                         << AppFonts::bundledSans() << "Regular";
        QTest::newRow("no family, bold") << systemDefault << true << QStringLiteral("路灯") << AppFonts::bundledSans()
                                         << "Bold";
        QTest::newRow("welcome serif") << AppFonts::serif() << true << QStringLiteral("勇敢前行")
                                       << AppFonts::bundledSerif() << "Bold";
        QTest::newRow("a reader's common word")
            << AppFonts::body() << false << QStringLiteral("祷告") << AppFonts::bundledSans() << "Regular";
    }
    void chineseComesFromTheBundledFaces()
    {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFETCH(QString, text);
        QFETCH(QString, drawnFrom);
        QFETCH(QString, style);
        QFont font(family);
        font.setBold(bold);
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().rawFont().familyName().toLower(), drawnFrom.toLower());
        QCOMPARE(runs.first().rawFont().styleName(), style);
    }

    // Latin in the system's default face stays its own, and that face is the
    // same under a Chinese locale (run once more with LANG=zh_CN.UTF-8): not
    // a full CJK collection read in for a few Latin letters.
    void latinInTheDefaultFaceStaysItsOwn()
    {
        const QStringList families = runFamilies(QStringLiteral("Pathwend 2026"), QGuiApplication::font());
        QCOMPARE(families.size(), 1);
        QVERIFY(families.first().toLower() != AppFonts::bundledSans().toLower());
        QVERIFY2(!families.first().contains(QStringLiteral("CJK"), Qt::CaseInsensitive), qPrintable(families.first()));
    }

    // A character the cut faces lack still shows, from the full system face.
    void rareCharacterFallsBackToTheSystemFace()
    {
        const QString rare = QString::fromUcs4(U"\u9F98"); // 龘: not common, not in the handbook
        QRawFont sans(QDir(QStringLiteral(PATHWEND_FONT_DIR)).filePath(QStringLiteral("PathwendSans-Regular.otf")), 16);
        QVERIFY(sans.isValid());
        QVERIFY(!sans.supportsCharacter(rare.toUcs4().first()));
        QTextLayout layout(rare, QFont(AppFonts::body()));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().rawFont().familyName().toLower(), QStringLiteral("noto sans cjk sc"));
        QVERIFY(runs.first().glyphIndexes().first() != 0);
    }

    // A card icon's emoji as a picture: the box a line of it takes in the
    // colour emoji face, drawn in colour, at the screen's scale; its address
    // leads back to the emoji and size.
    void emojiPictures_data()
    {
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("card icon") << QStringLiteral("🔦") << 18 << 1.0;
        QTest::newRow("on a 2x screen") << QStringLiteral("🗺") << 18 << 2.0;
        QTest::newRow("with a variation selector") << QStringLiteral("⚠️") << 28 << 1.0;
    }
    void emojiPictures()
    {
        QFETCH(QString, emoji);
        QFETCH(int, pixelSize);
        QFETCH(qreal, scale);
        QFont face(EmojiPainter::family());
        face.setPixelSize(pixelSize);
        const QFontMetricsF fm(face);
        const QSizeF box = EmojiPainter::boxSize(emoji, pixelSize);
        QCOMPARE(box, QSizeF(fm.horizontalAdvance(emoji), fm.height()));

        const QImage picture = EmojiPainter::picture(emoji, pixelSize, scale);
        QCOMPARE(picture.size(), EmojiImages::pixelsOf(emoji, pixelSize, scale));
        int coloured = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.alpha() > 200 && (qAbs(c.red() - c.green()) > 40 || qAbs(c.green() - c.blue()) > 40))
                    ++coloured;
            }
        QVERIFY2(coloured > picture.width() * picture.height() / 10, qPrintable(QString::number(coloured)));

        QString text;
        int px = 0;
        const QString id =
            EmojiImages::sourceOf(emoji, pixelSize).toString().mid(QStringLiteral("image://emoji/").size());
        QVERIFY(EmojiImages::parseId(id, &text, &px));
        QCOMPARE(text, emoji);
        QCOMPARE(px, pixelSize);
        QVERIFY(!EmojiImages::parseId(QStringLiteral("x/🔦"), &text, &px));
    }

    // Every character of the handbook that the full face has (emoji come from
    // the emoji face) is in both weights of the bundled sans.
    void bundledSansHoldsTheWholeHandbook()
    {
        QSet<char32_t> chars;
        QDirIterator it(AssetPaths::bundleRoot() + QStringLiteral("/data"), {QStringLiteral("*.json")});
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
            collectStrings(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), chars);
        }
        const QRawFont full = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
        QCOMPARE(full.familyName().toLower(), QStringLiteral("noto sans cjk sc"));
        chars.removeIf([&](char32_t c) { return !full.supportsCharacter(c); });
        QVERIFY(chars.size() > 2000);
        for (const QString &face :
             {QStringLiteral("PathwendSans-Regular.otf"), QStringLiteral("PathwendSans-Bold.otf")}) {
            QRawFont font(QDir(QStringLiteral(PATHWEND_FONT_DIR)).filePath(face), 16);
            QVERIFY(font.isValid());
            QString missing;
            for (char32_t c : chars)
                if (!font.supportsCharacter(c))
                    missing += QString::fromUcs4(&c, 1);
            QVERIFY2(missing.isEmpty(), qPrintable(face + QStringLiteral(" lacks ") + missing));
        }
    }
};

int main(int argc, char *argv[])
{
    // As the app starts.
    AppFonts::chooseDefaultFaceAsForLatin();
    QGuiApplication app(argc, argv);
    TestAppFonts test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app_fonts.moc"
