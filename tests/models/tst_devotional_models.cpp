/*
 * Runs the page with today's card and the detail screen against small asset files and a clock the
 * tests set. Before each test, init rewrites the files in a temporary folder, puts the clock on a
 * Monday, builds new services and clears the caches of DevotionalService. A test then changes a
 * file or the time, starts a model and waits for its load to settle. What the models leave behind,
 * the lamp pointer and the count of completed days, is read back from the preferences. A file
 * changed after a load needs the caches cleared again before it is seen.
 */
#include "devotional/devotional_service.h"
#include "models/devotional_detail_model.h"
#include "models/devotional_page_model.h"
#include "platform/app_context.h"
#include "shell/services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;

namespace {

// A fixed zone keeps the weekday the same on whatever machine the tests run. It must stand above
// the two dates, since constants in one file are initialised from top to bottom.
const QTimeZone kZone("Europe/Berlin");
const QDateTime kMonday(QDate(2026, 12, 14), QTime(9, 0), kZone);
const QDateTime kSunday(QDate(2026, 12, 20), QTime(9, 0), kZone);

// Builds an entry directly, with no file read, for tests that only need something to display.
// Passing "" as ref gives an entry with no reference.
DevotionalEntry lampEntry(const QString &text, const QString &interp, const QString &ref = "约翰福音 8:12")
{
    return DevotionalEntry::weekday(LampEntry("stage_03", "3.2", ref, text, interp), "第3程 · 呼召 · 3.2");
}

} // namespace

class TestDevotionalModels : public QObject
{
    Q_OBJECT
  private:
    // One folder serves the whole run, so init empties its data directory before writing new
    // files.
    QTemporaryDir m_assets;
    // Kept so that tests can reach the clock and preferences that the services were built on.
    std::shared_ptr<AppContext> m_ctx;
    std::unique_ptr<pw::Services> m_services;

    void writeAsset(const QString &name, const QByteArray &text)
    {
        QDir().mkpath(m_assets.filePath("data"));
        QFile f(m_assets.filePath("data/" + name));
        // Truncate drops the older, perhaps longer, text. The file is closed when f goes out of
        // scope, so the bytes are written out before a model reads them.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    void setNow(const QDateTime &t) { std::static_pointer_cast<TestClock>(m_ctx->clock)->setNow(t); }
    std::unique_ptr<DevotionalPageModel> shownPage()
    {
        auto page = std::make_unique<DevotionalPageModel>();
        page->setServices(m_services.get());
        page->start();
        // On a timeout QTRY_VERIFY does a bare return, which a function returning a pointer cannot
        // contain, hence the lambda. The page is then handed back still loading, and the caller's
        // own checks report it.
        [&] { QTRY_VERIFY(page->state() != DevotionalPageModel::State::Loading); }();
        return page;
    }

  private Q_SLOTS:
    void init()
    {
        QDir(m_assets.filePath("data")).removeRecursively();
        writeAsset("lamps_index.json", R"({"lamps":[
            {"stage":"stage_01","section":"1.1","ref":"创世记 1:31","text":"甚好。","interp":"第一盏"},
            {"stage":"stage_03","section":"3.2","ref":"约翰福音 8:12","text":"我是世界的光。","interp":""}]})");
        // Only stage_03 has a theme here. Together with the second lamp's section it gives the
        // label "第3程 · 呼召 · 3.2" expected on the weekday card.
        writeAsset("stages_index.json", R"({"stages":{"stage_03":{"theme":"呼召"}}})");
        m_ctx = AppContext::makeLocal({}, m_assets.path());
        std::static_pointer_cast<TestClock>(m_ctx->clock)->setTimeZone(kZone);
        setNow(kMonday);
        AppContext::install(m_ctx);
        m_services = std::make_unique<pw::Services>(m_ctx);
        // The caches belong to the class and not to one Services object, so new services alone
        // would not drop lamps read by an earlier test. todayCard can still replace the lamp file
        // afterwards, because no page has been started by then.
        DevotionalService::clearCaches();
    }

    // What today's card shows on a weekday, a Sunday, with no lamps, and
    // when the files cannot be read.
    void todayCard_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QByteArray>("lamps"); // empty: as written in init
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("excerpt");
        QTest::addColumn<QString>("label");
        const int shown = int(DevotionalPageModel::State::Shown);
        QTest::newRow("weekday") << kMonday << QByteArray() << shown << "calendar_today"
                                 << "今日亮光"
                                 << "约翰福音 8:12"
                                 << "我是世界的光。"
                                 << "第3程 · 呼召 · 3.2";
        // The lamp file is no valid JSON here, yet the card is shown: the Sunday entry does not
        // depend on the lamps.
        QTest::newRow("sunday, lamp file broken") << kSunday << QByteArray("[") << shown << "church"
                                                  << "今日 · 周日"
                                                  << "周日：去线下，见肢体"
                                                  << "因为无论在哪里，有两三个人奉我的名聚会，那里就有我在他们中间。"
                                                  << "周日 · 去线下见面";
        // A readable file with an empty list is no failure. The page shows the fallback verse,
        // with the header repeated as title and no label.
        QTest::newRow("no lamps: fallback") << kMonday << QByteArray(R"({"lamps":[]})") << shown << "calendar_today"
                                            << "今日亮光"
                                            << "今日亮光"
                                            << "耶和华是我的牧者，我必不至缺乏。"
                                            << "";
        // The weekday counterpart of the broken Sunday file: here the lamps are needed, so the
        // state is Failed and the card's texts stay empty.
        QTest::newRow("broken lamp file") << kMonday << QByteArray("{") << int(DevotionalPageModel::State::Failed) << ""
                                          << ""
                                          << ""
                                          << ""
                                          << "";
    }
    void todayCard()
    {
        QFETCH(QDateTime, now);
        QFETCH(QByteArray, lamps);
        QFETCH(int, state);
        QFETCH(QString, icon);
        QFETCH(QString, header);
        QFETCH(QString, title);
        QFETCH(QString, excerpt);
        QFETCH(QString, label);
        // The clock and the lamp file have to be set before shownPage(), which starts the load
        // that reads them.
        setNow(now);
        if (!lamps.isEmpty())
            writeAsset("lamps_index.json", lamps);
        auto page = shownPage();
        QCOMPARE(int(page->state()), state);
        const TodayCard card = page->card();
        QCOMPARE(card.icon, icon);
        QCOMPARE(card.header, header);
        QCOMPARE(card.title, title);
        QCOMPARE(card.excerpt, excerpt);
        QCOMPARE(card.label, label);
        // A failed page holds no valid entry to hand on to the detail screen.
        QCOMPARE(page->entry().valid(), state == int(DevotionalPageModel::State::Shown));
        QVERIFY(page->noteText().endsWith(QStringLiteral("周日不读光文，去线下与肢体见面。")));
    }

    void excerpt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // 79 equal characters and a different last one make 80 units, so a cut one place too early
        // would lose the 灯 and show.
        const QString eighty = QString(79, QChar(u'光')) + "灯";
        QTest::newRow("80 whole") << eighty << eighty;
        QTest::newRow("81 cut") << eighty + "路" << eighty + "…";
        QTest::newRow("empty") << ""
                               << "";
        // Code units, not characters: an emoji counts twice.
        QTest::newRow("78 and an emoji: 80 units")
            << QString(78, QChar(u'光')) + "😀" << QString(78, QChar(u'光')) + "😀";
        // 79 units plus the two of the emoji make 81. Keeping the first 80 leaves the emoji's
        // first half, 0xD83D, in front of the ellipsis.
        QTest::newRow("79 and an emoji: 81 units")
            << QString(79, QChar(u'光')) + "😀" << QString(79, QChar(u'光')) + QChar(0xD83D) + "…";
    }
    void excerpt()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(DevotionalPageModel::excerpt(text), shown);
    }

    void detail_data()
    {
        QTest::addColumn<DevotionalEntryView>("entry");
        QTest::addColumn<QString>("quoted");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("note");
        // The entry holds the bare text; the quotation marks are added by quotedText().
        QTest::newRow("weekday lamp") << DevotionalEntryView(lampEntry("光。", "解读")) << "“光。”"
                                      << "约翰福音 8:12"
                                      << "默想与解读"
                                      << "解读";
        // The model puts a set sentence in place of an empty interpretation, so the note is not
        // blank.
        QTest::newRow("empty interpretation") << DevotionalEntryView(lampEntry("光。", "")) << "“光。”"
                                              << "约翰福音 8:12"
                                              << "默想与解读"
                                              << "（本篇暂无解读）";
        QTest::newRow("no reference") << DevotionalEntryView(lampEntry("光。", "解读", "")) << "“光。”"
                                      << ""
                                      << "默想与解读"
                                      << "解读";
        // The verse is picked by zero-based index, the same number that the id "sunday/4" carries
        // in detailOpensById.
        QTest::newRow("sunday") << DevotionalEntryView(DevotionalEntry::sunday(DevotionalService::sundayVerses().at(4)))
                                << "“铁磨铁，磨出刃来；朋友相感，也是如此。”"
                                << "箴言 27:17"
                                << "周日提醒"
                                << "一个人磨不出刃。今天去见一位能磨你的朋友，也让他被你磨。";
        QTest::newRow("fallback") << DevotionalEntryView(DevotionalEntry::fallback())
                                  << "“耶和华是我的牧者，我必不至缺乏。”"
                                  << "诗篇 23:1"
                                  << "默想与解读"
                                  << "亮光经文暂未加载，请稍后再来。";
    }
    void detail()
    {
        QFETCH(DevotionalEntryView, entry);
        QFETCH(QString, quoted);
        QFETCH(QString, reference);
        QFETCH(QString, heading);
        QFETCH(QString, note);
        DevotionalDetailModel m;
        m.setServices(m_services.get());
        m.setEntry(entry);
        QCOMPARE(m.quotedText(), quoted);
        QCOMPARE(m.reference(), reference);
        QCOMPARE(m.showReference(), !reference.isEmpty());
        QCOMPARE(m.noteHeading(), heading);
        QCOMPARE(m.noteText(), note);
        QCOMPARE(m.buttonText(), QStringLiteral("完成今日亮光"));
    }

    // Opened by name, the screen asks for today's entry itself: the same
    // lamp the page showed, and the pointer does not move again.
    void detailLoadsToday()
    {
        auto page = shownPage();
        const QString title = page->card().title;
        DevotionalDetailModel detail;
        detail.setServices(m_services.get());
        // Until a load has brought an entry there is nothing to complete.
        QVERIFY(!detail.canComplete());
        detail.start();
        QTRY_COMPARE(detail.load(), DevotionalDetailModel::Load::Shown);
        QCOMPARE(detail.title(), title);
        // The page's load set the pointer to 1. The detail screen's load on the same day leaves it
        // there.
        QCOMPARE(m_ctx->prefs->getInt("devotional_ptr"), 1);
        QVERIFY(detail.canComplete());

        writeAsset("lamps_index.json", "{");
        // Without this the lamps read a moment ago would be served from the cache, and the broken
        // file would go unnoticed.
        DevotionalService::clearCaches();
        DevotionalDetailModel broken;
        broken.setServices(m_services.get());
        broken.start();
        QTRY_COMPARE(broken.load(), DevotionalDetailModel::Load::Failed);
        // With no entry loaded complete() does nothing, so the count is not even created.
        broken.complete();
        QVERIFY(!m_ctx->prefs->contains("devotional_days"));
    }

    // Opened with the id of the entry the page showed, the detail shows that
    // entry on any later day and moves no pointer; an id that names nothing
    // is a failure, not today's entry.
    void detailOpensById_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title"); // "" when it fails
        QTest::newRow("lamp") << "stage_03/3.2"
                              << "约翰福音 8:12";
        QTest::newRow("sunday verse") << "sunday/4"
                                      << DevotionalEntry::sunday(DevotionalService::sundayVerses().at(4)).title();
        QTest::newRow("fallback") << "fallback" << DevotionalEntry::fallback().title();
        // The form is that of a lamp id, but the index written in init has no section 9.9.
        QTest::newRow("no such lamp") << "stage_03/9.9"
                                      << "";
        QTest::newRow("no such sunday") << "sunday/7"
                                        << "";
        QTest::newRow("not an id") << "today"
                                   << "";
    }
    void detailOpensById()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        setNow(kMonday.addDays(1)); // the page chose yesterday
        DevotionalDetailModel detail;
        detail.setServices(m_services.get());
        detail.setEntryId(id);
        detail.start();
        // Waits for either outcome, so a row that ends wrongly reaches the comparison below at
        // once and does not run into the timeout.
        QTRY_VERIFY(detail.load() != DevotionalDetailModel::Load::Loading);
        QCOMPARE(detail.load(),
                 title.isEmpty() ? DevotionalDetailModel::Load::Failed : DevotionalDetailModel::Load::Shown);
        QCOMPARE(detail.title(), title);
        // The id must survive the round trip from setEntryId() to the loaded entry. A failed load
        // has no entry to ask.
        if (!title.isEmpty())
            QCOMPARE(detail.entry().id(), id);
        // No page ran in this test, so one of these keys could only come from the detail screen
        // choosing an entry by date. The key is passed as the message to name the one found.
        for (const char *key : {"devotional_ptr", "devotional_date", "devotional_sun_ptr", "devotional_sun_date"})
            QVERIFY2(!m_ctx->prefs->contains(key), key);
    }

    // Each screen completes once; two screens on one day count twice; a
    // screen closed before the write still has it written.
    void completing()
    {
        PreferencesStore &prefs = *m_ctx->prefs;
        const DevotionalEntryView entry(lampEntry("光。", ""));
        {
            DevotionalDetailModel first;
            first.setServices(m_services.get());
            first.setEntry(entry);
            QVERIFY(first.canComplete());
            first.complete();
            // This second call comes before the event loop has run, while the first may still be
            // writing; the one after Completed tries the finished state. Three calls count one
            // day.
            first.complete();
            QTRY_COMPARE(first.state(), DevotionalDetailModel::State::Completed);
            QCOMPARE(first.buttonText(), QStringLiteral("今日已完成 ✓"));
            QVERIFY(!first.canComplete());
            first.complete();
        }
        // Compared without waiting, which relies on the Completed state not being reported before
        // the count is written.
        QCOMPARE(prefs.getInt("devotional_days"), 1);
        {
            DevotionalDetailModel second;
            second.setServices(m_services.get());
            second.setEntry(entry);
            // A new model for the same entry offers the button again: completion is kept by the
            // screen, not looked up in the stored count.
            QCOMPARE(second.buttonText(), QStringLiteral("完成今日亮光"));
            second.complete();
        } // closed at once
        // The model is gone, so no state is left to wait on and the stored count itself is polled.
        QTRY_COMPARE(prefs.getInt("devotional_days"), 2);
    }
};

QTEST_GUILESS_MAIN(TestDevotionalModels)
#include "tst_devotional_models.moc"
