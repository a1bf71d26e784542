/*
 * Checks how the daily reading is chosen, labelled and remembered. A request takes the local date
 * from the clock, moves a stored pointer on if the date has changed, and builds an entry from the
 * lamp at that pointer; Sundays use a separate list and a separate pointer. The service reaches
 * its clock, preferences and assets through the installed context and keeps loaded files in caches
 * of its own. Before each test the fixture therefore rewrites the assets, installs a new context
 * and clears those caches, and a test that changes an asset must do so before the first load.
 */
#include "devotional/devotional_service.h"
#include "devotional/user_service.h"
#include "platform/app_context.h"
#include "wait_for.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;

namespace {

// A fixed zone eight hours ahead of UTC keeps the day boundaries independent of the machine that
// runs the tests. init() checks that the zone data is available.
const QTimeZone kZone("Asia/Shanghai");

QDateTime at(int y, int m, int d, int h = 10, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min), kZone); }

// Lamp i belongs to stage i % 3 + 1 and carries i in its texts, so a result shows which index was
// picked. Lamp 1, for example, is stage_02, section 2.1, with the reference "经文 1".
QByteArray tenLamps()
{
    QByteArray items;
    for (int i = 0; i < 10; ++i) {
        if (i)
            items += ',';
        // The first arg() fills both places of %1, the stage and the section; the second fills the
        // three places of %2.
        items += QStringLiteral(
                     R"({"stage":"stage_0%1","section":"%1.1","ref":"经文 %2","text":"第%2段","interp":"解读%2"})")
                     .arg(i % 3 + 1)
                     .arg(i)
                     .toUtf8();
    }
    return "{\"lamps\":[" + items + "]}";
}

// The summaries differ on purpose: stage_01 has an empty theme, stage_02 and stage_03 have one,
// and stage_05 is null.
const QByteArray kStages = R"({"stages":{
  "stage_01":{"theme":"","title":"呼召｜起点"},
  "stage_02":{"theme":"同行","title":"不独自上路｜安慰"},
  "stage_03":{"theme":"呼召","title":"受托的人｜托付"},
  "stage_05":null
}})";

} // namespace

class TestDevotionalService : public QObject
{
    Q_OBJECT
  private:
    // One directory serves the whole run; init() empties its data folder between tests.
    QTemporaryDir m_assets;
    std::shared_ptr<AppContext> m_ctx;
    // The same clock object that the context holds, kept under its test type so that tests can set
    // the time.
    std::shared_ptr<TestClock> m_clock;

    void writeAsset(const QString &name, const QByteArray &text)
    {
        QDir().mkpath(m_assets.filePath("data"));
        QFile f(m_assets.filePath("data/" + name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // The result is ignored, so removing a file that is not there is no failure.
    void removeAsset(const QString &name) { QFile::remove(m_assets.filePath("data/" + name)); }
    PreferencesStore &prefs() { return *m_ctx->prefs; }
    Result<DevotionalEntry> today() { return pw::test::waitFor(DevotionalService::today()); }
    // A negative pointer or an empty date leaves that key unset. An absent key is thus a different
    // starting state from a stored 0.
    void setStored(qint64 ptr, const QString &date)
    {
        if (ptr >= 0)
            pw::test::must(prefs().setInt("devotional_ptr", ptr));
        if (!date.isEmpty())
            pw::test::must(prefs().setString("devotional_date", date));
    }

  private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so the pointers
    // stored by one row do not reach the next.
    void init()
    {
        QVERIFY(kZone.isValid());
        QDir(m_assets.filePath("data")).removeRecursively();
        writeAsset("lamps_index.json", tenLamps());
        writeAsset("stages_index.json", kStages);
        m_ctx = AppContext::makeLocal({}, m_assets.path());
        // The cast is unchecked and relies on makeLocal() putting a TestClock into the context.
        m_clock = std::static_pointer_cast<TestClock>(m_ctx->clock);
        m_clock->setTimeZone(kZone);
        m_clock->setNow(at(2026, 12, 14)); // a Monday
        AppContext::install(m_ctx);
        // The caches outlive the context. Without this call a test could get the lamps of the one
        // before it, whatever it wrote to disk.
        DevotionalService::clearCaches();
    }

    // The pointer moves once per local day on which it is asked, date first.
    void advancePtr_data()
    {
        // One row is a stored state, a series of request times and the state expected afterwards.
        // "writes" counts changed keys: an advance costs two, the date and the pointer.
        QTest::addColumn<qint64>("storedPtr");   // -1: absent
        QTest::addColumn<QString>("storedDate"); // "": absent
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QDateTime>>("requests");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<qint64>("finalPtr"); // -1: absent
        QTest::addColumn<QString>("finalDate");
        QTest::addColumn<int>("writes");

        const QDateTime mon = at(2026, 12, 14), thu = at(2026, 12, 17);
        // An absent pointer counts as 0 and is then moved, so the first lamp ever shown is index
        // 1: (0 + 1) % 10.
        QTest::newRow("first request ever")
            << qint64(-1) << "" << 10 << QList{mon} << QList{1} << qint64(1) << "2026-12-14" << 2;
        QTest::newRow("same day twice writes once")
            << qint64(-1) << "" << 10 << QList{at(2026, 12, 14, 0, 1), at(2026, 12, 14, 23, 59)} << QList{1, 1}
            << qint64(1) << "2026-12-14" << 2;
        QTest::newRow("same day as stored: nothing written")
            << qint64(4) << "2026-12-14" << 10 << QList{mon} << QList{4} << qint64(4) << "2026-12-14" << 0;
        // Three days pass but the pointer moves by one. Days without a request skip no lamp.
        QTest::newRow("Monday then Thursday: +1")
            << qint64(-1) << "" << 10 << QList{mon, thu} << QList{1, 2} << qint64(2) << "2026-12-17" << 4;
        // (9 + 1) % 10 = 0, so the list starts again from its first lamp.
        QTest::newRow("wrap 9 to 0 with 10 lamps")
            << qint64(9) << "2026-12-11" << 10 << QList{mon} << QList{0} << qint64(0) << "2026-12-14" << 2;
        // A pointer can exceed the list if the list has become shorter. On the same day it is
        // limited to the last index, 9, for display, while the stored 12 stays until the next
        // advance.
        QTest::newRow("pointer 12 on the same day: last lamp")
            << qint64(12) << "2026-12-14" << 10 << QList{mon} << QList{9} << qint64(12) << "2026-12-14" << 0;
        // The dates are compared for being different, not for order. A stored date ahead of today
        // therefore moves the pointer too, from 3 to 4.
        QTest::newRow("stored date in the future (clock set back)")
            << qint64(3) << "2026-12-20" << 10 << QList{mon} << QList{4} << qint64(4) << "2026-12-14" << 2;
        // The requests are two minutes apart but fall on two dates, so each one advances and the
        // writes add up to four.
        QTest::newRow("23:59 and 00:01 on 30/31 December")
            << qint64(-1) << "" << 10 << QList{at(2026, 12, 30, 23, 59), at(2026, 12, 31, 0, 1)} << QList{1, 2}
            << qint64(2) << "2026-12-31" << 4;
        // Month and day are stored without leading zeros, hence "2027-1-1". Padding them would
        // make a date already stored look like another day.
        QTest::newRow("23:59 and 00:01 across New Year's Eve")
            << qint64(5) << "2026-12-30" << 10 << QList{at(2026, 12, 31, 23, 59), at(2027, 1, 1, 0, 1)} << QList{6, 7}
            << qint64(7) << "2027-1-1" << 4;
        // (0 + 1) % 1 = 0: the pointer lands on the same lamp, yet the date and the pointer are
        // both stored.
        QTest::newRow("single lamp") << qint64(-1) << "" << 1 << QList{mon} << QList{0} << qint64(0) << "2026-12-14"
                                     << 2;
        // A count of zero or less returns 0 before anything is stored, which also avoids a
        // division by zero in the modulo.
        QTest::newRow("count 0: nothing read or written")
            << qint64(-1) << "" << 0 << QList{mon} << QList{0} << qint64(-1) << "" << 0;
        QTest::newRow("count -1 with stored values")
            << qint64(7) << "2026-12-01" << -1 << QList{mon} << QList{0} << qint64(7) << "2026-12-01" << 0;
    }
    void advancePtr()
    {
        QFETCH(qint64, storedPtr);
        QFETCH(QString, storedDate);
        QFETCH(int, count);
        QFETCH(QList<QDateTime>, requests);
        QFETCH(QList<int>, shown);
        QFETCH(qint64, finalPtr);
        QFETCH(QString, finalDate);
        QFETCH(int, writes);

        setStored(storedPtr, storedDate);
        // The spy is created after setStored(), so the preparing writes are not counted.
        QSignalSpy changes(&prefs(), &PreferencesStore::changed);
        QList<int> got;
        for (const QDateTime &now : requests)
            got.append(
                pw::test::waitFor(DevotionalService::_advancePtr("devotional_ptr", "devotional_date", count, now)));
        QCOMPARE(got, shown);
        QCOMPARE(changes.size(), writes);
        // The order matters if the second write does not happen: the stored date already equals
        // today, so the next request keeps the old pointer instead of moving it twice in one day.
        if (writes > 0) // the date goes first
            QCOMPARE(changes.first().first().toString(), QStringLiteral("devotional_date"));
        // -1 and the empty string again stand for absent keys, as in the data rows.
        QCOMPARE(prefs().getInt("devotional_ptr").value_or(-1), finalPtr);
        QCOMPARE(prefs().getString("devotional_date").value_or(QString()), finalDate);
    }

    // The day is the clock's local day, not the UTC one.
    void localDayDecides()
    {
        // Both instants are on 14 December in UTC. A comparison of UTC dates would see one day and
        // return "经文 1" twice.
        m_clock->setNow(QDateTime(QDate(2026, 12, 14), QTime(15, 0), QTimeZone::utc())); // 23:00 in Shanghai
        QCOMPARE(today().value().lamp()->ref(), QStringLiteral("经文 1"));
        m_clock->setNow(QDateTime(QDate(2026, 12, 14), QTime(17, 0), QTimeZone::utc())); // 01:00 the next day
        QCOMPARE(today().value().lamp()->ref(), QStringLiteral("经文 2"));
        QCOMPARE(prefs().getString("devotional_date"), QStringLiteral("2026-12-15"));
    }

    void weekdayEntry()
    {
        // With nothing stored the pointer becomes 1, and lamp 1 belongs to stage 1 % 3 + 1 = 2.
        // The expected values below follow from that.
        const auto r = today();
        QVERIFY2(r.ok(), qPrintable(r.error()));
        const DevotionalEntry &e = r.value();
        QVERIFY(!e.isSunday());
        QVERIFY(e.lamp().has_value());
        // A weekday entry holds its texts in the lamp and leaves its own optional fields empty;
        // verseText() and verseNote() read through to the lamp.
        QVERIFY(!e.ref() && !e.text() && !e.note());
        QCOMPARE(e.lamp()->stage(), QStringLiteral("stage_02"));
        QCOMPARE(e.title(), QStringLiteral("经文 1"));
        QCOMPARE(e.label(), QStringLiteral("第2程 · 同行 · 2.1"));
        QCOMPARE(e.verseText(), QStringLiteral("第1段"));
        QCOMPARE(e.verseNote(), QStringLiteral("解读1"));
    }

    // Sundays take the Sunday list; the lamp file is not read and the
    // weekday pointer stays where it was.
    void sundays()
    {
        // With both files gone, a Sunday request that touched either of them would fail.
        removeAsset("lamps_index.json");
        removeAsset("stages_index.json");
        setStored(4, "2026-12-18");
        // Eight requests on seven Sundays: the second is later on the first day and must repeat
        // its verse.
        const QList<QDateTime> sundays{at(2026, 12, 20), at(2026, 12, 20, 22), at(2026, 12, 27), at(2027, 1, 3),
                                       at(2027, 1, 10),  at(2027, 1, 17),      at(2027, 1, 24),  at(2027, 1, 31)};
        // The Sunday pointer also starts by moving from 0 to 1, so index 0 comes last: 1, 1, 2, 3,
        // 4, 5, 6 and then (6 + 1) % 7 = 0.
        const QStringList refs{"马太福音 18:20", "马太福音 18:20", "诗篇 133:1", "使徒行传 2:46",
                               "箴言 27:17",     "教导书 4:9-10",  "周日寄语",   "希伯来书 10:25"};
        for (int i = 0; i < sundays.size(); ++i) {
            m_clock->setNow(sundays.at(i));
            const auto r = today();
            QVERIFY2(r.ok(), qPrintable(r.error()));
            const DevotionalEntry &e = r.value();
            QVERIFY(e.isSunday());
            QVERIFY(!e.lamp());
            QCOMPARE(e.verseRef(), refs.at(i));
            QCOMPARE(e.label(), QStringLiteral("周日 · 去线下见面"));
            QCOMPARE(e.title(), QStringLiteral("周日：去线下，见肢体"));
        }
        // The weekday keys still hold what setStored() wrote; the Sunday pointer and date live
        // under keys of their own.
        QCOMPARE(prefs().getInt("devotional_ptr"), 4);
        QCOMPARE(prefs().getString("devotional_date"), QStringLiteral("2026-12-18"));
        QCOMPARE(prefs().getInt("devotional_sun_ptr"), 0);
        QCOMPARE(prefs().getString("devotional_sun_date"), QStringLiteral("2027-1-31"));

        // Index 0 word for word.
        const DevotionalEntry last = today().value();
        // This is one more request on 31 January, so the pointer stays at 0.
        QCOMPARE(
            last.verseText(),
            QStringLiteral("你们不可停止聚会，好像那些停止惯了的人，倒要彼此劝勉；既知道那日子临近，就更当如此。"));
        QCOMPARE(last.verseNote(), QStringLiteral("今天，去线下与肢体见面吧。信仰不是独行者的路，聚会是身体的需要。"));
    }

    void sourceLabel_data()
    {
        // A label has the form "第N程 · theme · section". N comes from the digits of the stage id
        // without leading zeros, so "stage_03" gives 3. A missing part is left empty and its
        // separators stay.
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("label");
        QTest::newRow("theme") << "stage_03"
                               << "3.2"
                               << "第3程 · 呼召 · 3.2";
        // Without a theme the title is used up to the bar: "呼召｜起点" gives "呼召".
        QTest::newRow("theme from the title before ｜") << "stage_01"
                                                        << "1.1"
                                                        << "第1程 · 呼召 · 1.1";
        QTest::newRow("null summary") << "stage_05"
                                      << "5.1"
                                      << "第5程 ·  · 5.1";
        QTest::newRow("stage not in the index") << "stage_09"
                                                << "9.1"
                                                << "第9程 ·  · 9.1";
        QTest::newRow("stage abc") << "abc"
                                   << "1.1"
                                   << "第程 ·  · 1.1";
        // The label in this row is a placeholder. The test replaces it for stage "3", because its
        // index has a title under that key.
        QTest::newRow("no stage_ prefix") << "3"
                                          << "x"
                                          << "第3程 ·  · x";
        QTest::newRow("empty lamp") << ""
                                    << ""
                                    << "第程 ·  · ";
    }
    void sourceLabel()
    {
        QFETCH(QString, stage);
        QFETCH(QString, section);
        QFETCH(QString, label);
        // This replaces the index from init() and has to come before the first label is requested,
        // since a loaded index is cached. Here stage_01 has no theme key at all, where kStages has
        // an empty one.
        writeAsset("stages_index.json", QByteArray(R"({"stages":{
            "stage_01":{"title":"呼召｜起点"}, "stage_03":{"theme":"呼召","title":"受托｜托付"},
            "stage_05":null, "3":{"title":"没有竖线"}}})"));
        // "3" has a title without a bar: the whole title is the theme.
        if (stage == "3")
            label = "第3程 · 没有竖线 · x";
        const auto r = pw::test::waitFor(DevotionalService::_sourceLabel(LampEntry(stage, section, {}, {}, {})));
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r.value(), label);
    }

    // Missing or damaged files fail the request (the page shows its failure card).
    void damagedAssets_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text"); // empty: the file is missing
        // init() sets a Monday, so both files are needed and damage to either one must reach the
        // result.
        QTest::newRow("lamps missing") << "lamps_index.json" << QByteArray();
        QTest::newRow("lamps not JSON") << "lamps_index.json" << QByteArray("{\"lamps\": [");
        QTest::newRow("lamps a list at the top") << "lamps_index.json" << QByteArray("[]");
        QTest::newRow("lamps not a list") << "lamps_index.json" << QByteArray(R"({"lamps": {}})");
        // A number is rejected where a text belongs, while null is accepted and read as empty, see
        // lampFromJson().
        QTest::newRow("lamp field a number") << "lamps_index.json" << QByteArray(R"({"lamps": [{"ref": 23}]})");
        QTest::newRow("stages missing") << "stages_index.json" << QByteArray();
        QTest::newRow("stages not JSON") << "stages_index.json" << QByteArray("stages");
        QTest::newRow("stages not a record") << "stages_index.json" << QByteArray(R"({"stages": []})");
        // stage_02 is the stage of lamp 1, the one chosen on the test day, so the wrong type lies
        // on the path of the request.
        QTest::newRow("theme a number") << "stages_index.json"
                                        << QByteArray(R"({"stages": {"stage_02": {"theme": 2}}})");
    }
    void damagedAssets()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        if (text.isEmpty())
            removeAsset(file);
        else
            writeAsset(file, text);
        QVERIFY(!today().ok());
    }

    // An empty list is kept like any other; a failed load keeps nothing.
    void caches()
    {
        // An empty list is valid JSON of the right shape, so the request succeeds with the
        // fallback entry and, as with a count of 0, stores no pointer or date.
        writeAsset("lamps_index.json", R"({"lamps": []})");
        auto first = today();
        QVERIFY(first.ok());
        QCOMPARE(first.value().kind(), DevotionalEntry::Kind::Fallback);
        QVERIFY(!prefs().contains("devotional_ptr"));
        QVERIFY(!prefs().contains("devotional_date"));
        writeAsset("lamps_index.json", tenLamps());
        // Ten lamps are on disk by now, but the cached empty list is still used until the caches
        // are cleared.
        QCOMPARE(today().value().kind(), DevotionalEntry::Kind::Fallback);

        DevotionalService::clearCaches();
        removeAsset("stages_index.json");
        QVERIFY(!today().ok());
        writeAsset("stages_index.json", kStages);
        // No clearing is needed after the failure, as the restored file is read again. The lamp is
        // number 1 whether or not the failed request had already moved the pointer, because the
        // day is the same.
        QCOMPARE(today().value().label(), QStringLiteral("第2程 · 同行 · 2.1"));
    }

    void fallbackEntry()
    {
        const DevotionalEntry e = DevotionalEntry::fallback();
        QVERIFY(!e.isSunday() && !e.lamp());
        QCOMPARE(e.verseRef(), QStringLiteral("诗篇 23:1"));
        QCOMPARE(e.verseText(), QStringLiteral("耶和华是我的牧者，我必不至缺乏。"));
        QCOMPARE(e.verseNote(), QStringLiteral("亮光经文暂未加载，请稍后再来。"));
        // The fallback has no source to name, so its label is empty and its title is a fixed text
        // instead of the verse reference.
        QCOMPARE(e.label(), QString());
        QCOMPARE(e.title(), QStringLiteral("今日亮光"));
    }

    void lampFromJson()
    {
        // A null "ref" and the absent "text" and "interp" all become empty strings.
        const auto lamp =
            LampEntry::fromJson(QJsonObject{{"stage", "stage_03"}, {"section", "3.2"}, {"ref", QJsonValue()}});
        QVERIFY(lamp.ok());
        QCOMPARE(lamp.value(), LampEntry("stage_03", "3.2", "", "", ""));
    }

    void incrementDevotionalDays()
    {
        // An absent counter starts from 0. The calls do not look at the date: two in a row on the
        // same day take 5 to 7.
        QVERIFY(UserService::incrementDevotionalDaysIn(*m_ctx).ok());
        QCOMPARE(prefs().getInt("devotional_days"), 1);
        pw::test::must(prefs().setInt("devotional_days", 5));
        QVERIFY(UserService::incrementDevotionalDaysIn(*m_ctx).ok());
        QVERIFY(UserService::incrementDevotionalDaysIn(*m_ctx).ok());
        QCOMPARE(prefs().getInt("devotional_days"), 7);
    }

    // The bundled handbook: every lamp has a label with a stage number and a theme.
    void bundledHandbook()
    {
        // Replaces the context from init() with one on the shipped assets; m_ctx still points to
        // the old one, so prefs() must not be used from here on.
        AppContext::install(AppContext::makeLocal({}, QStringLiteral(PATHWEND_SOURCE_DIR "/assets")));
        DevotionalService::clearCaches();
        const auto lamps = pw::test::waitFor(DevotionalService::_loadLamps());
        QVERIFY(lamps.ok());
        // The fixture has exactly ten lamps, so a larger number also shows that the shipped file
        // was loaded.
        QVERIFY(lamps.value().size() > 10);
        for (const LampEntry &lamp : lamps.value()) {
            const auto label = pw::test::waitFor(DevotionalService::_sourceLabel(lamp));
            QVERIFY(label.ok());
            // The two patterns are what a label looks like without a stage number and without a
            // theme, as in the rows of sourceLabel_data().
            QVERIFY2(!label.value().startsWith("第程") && !label.value().contains(" ·  · "), qPrintable(label.value()));
        }
        // Leaves no lamps or summaries of the shipped handbook in the caches.
        DevotionalService::clearCaches();
    }
};

QTEST_GUILESS_MAIN(TestDevotionalService)
#include "tst_devotional_service.moc"
