/*
 * Checks three figures worked out from a ReadMap: marks in the last week, the current stage and
 * the reading streak. Most tests build a map by hand and pass it to the plain functions with a
 * fixed time, so they need no context. weekBoundary instead stores an encoded map, installs a
 * context and asks AccessService, which covers the way through the preferences. The weekly count
 * goes by age in milliseconds, while the streak goes by calendar days in the clock's zone, so the
 * streak tests name a zone for their times.
 */
#include "platform/app_context.h"
#include "progress/access_service.h"
#include "progress/read_stats.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace pw;

namespace {

// Adds the marks in list order. Keys must differ, since marking a key again replaces its time
// instead of adding an entry.
ReadMap mapOf(const QList<QPair<QString, qint64>> &marks)
{
    ReadMap m;
    for (const auto &p : marks)
        m.mark(p.first, p.second);
    return m;
}

// Turns a wall-clock time in the given zone into milliseconds since the epoch.
qint64 at(const QString &isoLocal, const QTimeZone &zone)
{
    QDateTime dt = QDateTime::fromString(isoLocal, Qt::ISODateWithMs);
    // Keeps the date and time as written and changes only the zone they are read in; toTimeZone
    // would shift them. 2024-03-10T00:30 at UTC+8 thus becomes 16:30 UTC on the 9th.
    dt.setTimeZone(zone);
    return dt.toMSecsSinceEpoch();
}

const QTimeZone kUtc8(8 * 3600); // fixed offset, no daylight saving
const QTimeZone kUtcM5(-5 * 3600);

} // namespace

class TestReadProgressStats : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // The week is a rolling window of exactly 604,800,000 ms, through the service.
    void weekBoundary_data()
    {
        // Age is now minus the mark's time, so a negative age is a mark in the future.
        QTest::addColumn<qint64>("age");
        QTest::addColumn<int>("count");
        QTest::newRow("now") << qint64(0) << 1;
        // The far edge belongs to the window; one millisecond more, in the next row, falls out.
        QTest::newRow("exactly a week") << qint64(604800000) << 1;
        QTest::newRow("a week and 1 ms") << qint64(604800001) << 0;
        // The cast makes the product 64 bits wide: 31,536,000,000 does not fit a 32-bit int.
        QTest::newRow("a year") << qint64(365) * 86400000 << 0;
        // There is no upper edge: a mark one hour ahead of the clock still counts.
        QTest::newRow("in the future") << qint64(-3600000) << 1;
    }
    void weekBoundary()
    {
        QFETCH(qint64, age);
        QFETCH(int, count);
        auto ctx = AppContext::makeLocal();
        const qint64 now = 1718000000000;
        std::static_pointer_cast<TestClock>(ctx->clock)->setNowMs(now);
        // Stored in encoded form, so the count also depends on the service decoding what encode()
        // wrote.
        QVERIFY(ctx->prefs->setString("read_map", QString::fromUtf8(mapOf({{"stage_01.1.1", now - age}}).encode())));
        AppContext::install(ctx);
        QCOMPARE(QCoro::waitFor(AccessService::_weeklyReadCount()), count);
        QCOMPARE(QCoro::waitFor(AccessService::getWeeklyProgress()), (QVariantMap{{"readCount", count}}));
    }

    void weekCountsEveryMarkInside()
    {
        const qint64 now = 1718000000000;
        // a, b and e count, which gives 3. For d, the smallest 64-bit number, now minus the mark
        // would overflow, yet it must still come out as old; e lies far in the future and counts
        // like the future row above.
        const ReadMap m = mapOf({{"a", now - 1},
                                 {"b", now - 604800000},
                                 {"c", now - 604800001},
                                 {"d", std::numeric_limits<qint64>::min()},
                                 {"e", std::numeric_limits<qint64>::max()}});
        QCOMPARE(weeklyReadCount(m, now), 3);
        QCOMPARE(weeklyReadCount(ReadMap(), now), 0);
    }

    void currentStage_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("stage");
        // 0 stands for no stage found, here and in the rows with malformed keys.
        QTest::newRow("nothing read") << QStringList{} << 0;
        // This row and the next hold the same keys in opposite order, so the result cannot depend
        // on which was marked last.
        QTest::newRow("highest, not latest") << QStringList{"stage_10.10.4", "stage_02.2.1"} << 10;
        QTest::newRow("latest is lower") << QStringList{"stage_02.2.1", "stage_10.10.4"} << 10;
        QTest::newRow("stopover") << QStringList{"stage_24.zhu"} << 24;
        QTest::newRow("one digit") << QStringList{"stage_3.3.1"} << 3;
        // The digits count only with a full stop after them.
        QTest::newRow("no full stop after the digits") << QStringList{"stage_07"} << 0;
        QTest::newRow("no digits") << QStringList{"stage_.1", "stage_x.2"} << 0;
        QTest::newRow("anywhere in the key") << QStringList{"preface.stage_05.x"} << 5;
        // The highest stage is sought across keys, but within one key the first match decides: 2,
        // not 20.
        QTest::newRow("first occurrence wins") << QStringList{"stage_02.stage_20.1"} << 2;
        // stage_ab has no digits, so the search goes on within the same key and finds 6.
        QTest::newRow("first valid occurrence") << QStringList{"stage_ab.stage_06.1"} << 6;
        QTest::newRow("other keys ignored") << QStringList{"xingzhe", "stage_04.xingzhe_1"} << 4;
    }
    void currentStage()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, stage);
        ReadMap m;
        // All marks get the same time, as the stage depends on the keys alone.
        for (const auto &k : keys)
            m.mark(k, 1);
        // The pw:: is needed: inside this slot the plain name means the slot itself.
        QCOMPARE(pw::currentStage(m), stage);
    }

    // Marks at local times around midnight, "now" just after midnight.
    void streak_data()
    {
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<int>("streak");

        // Half past midnight, so a mark 31 minutes old can already belong to yesterday.
        const QString now = "2024-03-10T00:30:00.000";
        QTest::newRow("nothing") << kUtc8 << now << QStringList{} << 0;
        // The last millisecond of the 9th and the first of the 8th must fall on their own days:
        // 10th, 9th and 8th make 3.
        QTest::newRow("today, yesterday, day before")
            << kUtc8 << now
            << QStringList{"2024-03-10T00:05:00.000", "2024-03-09T23:59:59.999", "2024-03-08T00:00:00.000"} << 3;
        // A streak may end yesterday: a day without a mark so far does not break it.
        QTest::newRow("yesterday and day before only")
            << kUtc8 << now << QStringList{"2024-03-09T23:59:59.999", "2024-03-08T12:00:00.000"} << 2;
        QTest::newRow("three days ago only") << kUtc8 << now << QStringList{"2024-03-07T23:59:59.999"} << 0;
        // With neither today nor yesterday marked, the streak is 0, however recent the mark.
        QTest::newRow("day before only") << kUtc8 << now << QStringList{"2024-03-08T10:00:00.000"} << 0;
        QTest::newRow("today only") << kUtc8 << now << QStringList{"2024-03-10T00:00:00.000"} << 1;
        QTest::newRow("gap yesterday") << kUtc8 << now
                                       << QStringList{"2024-03-10T00:10:00.000", "2024-03-08T10:00:00.000"} << 1;
        QTest::newRow("many marks on one day count once")
            << kUtc8 << now
            << QStringList{"2024-03-09T01:00:00.000", "2024-03-09T02:00:00.000", "2024-03-09T23:00:00.000"} << 1;
        // The mark on the 12th neither adds to the run nor ends it; the 10th and the 9th give 2.
        QTest::newRow("future mark does not break it")
            << kUtc8 << now
            << QStringList{"2024-03-12T09:00:00.000", "2024-03-10T00:01:00.000", "2024-03-09T09:00:00.000"} << 2;
        // Counted in UTC, these marks would fall on the 11th, the 9th and the 9th, a streak of 1.
        // Only the local days 10th, 9th and 8th give 3.
        QTest::newRow("west of UTC") << kUtcM5 << "2024-03-10T23:59:00.000"
                                     << QStringList{"2024-03-10T23:58:00.000", "2024-03-09T00:00:00.000",
                                                    "2024-03-08T19:00:00.000"}
                                     << 3;
        // The 9th back to the 5th are five days in a row; the missing 4th cuts off the mark on the
        // 3rd.
        QTest::newRow("a long run") << kUtc8 << now << QStringList{"2024-03-09T08:00:00.000", "2024-03-08T08:00:00.000",
                                                                   "2024-03-07T08:00:00.000", "2024-03-06T08:00:00.000",
                                                                   "2024-03-05T08:00:00.000", "2024-03-03T08:00:00.000"}
                                    << 5;
    }
    void streak()
    {
        QFETCH(QTimeZone, zone);
        QFETCH(QString, now);
        QFETCH(QStringList, marks);
        QFETCH(int, streak);
        TestClock clock(at(now, zone), zone);
        ReadMap m;
        int i = 0;
        // The counter gives every mark a key of its own. With one shared key only the last time
        // would be left in the map.
        for (const auto &mark : marks)
            m.mark(QStringLiteral("stage_01.1.%1").arg(++i), at(mark, zone));
        QCOMPARE(readingStreak(m, clock), streak);
    }

    // The same instants fall on different days in different zones.
    void streakFollowsTheClocksZone()
    {
        const auto utc = [](int day, int hour) {
            return QDateTime(QDate(2024, 3, day), QTime(hour, 0), QTimeZone::utc()).toMSecsSinceEpoch();
        };
        const qint64 nowMs = utc(9, 16) + 30 * 60000; // 16:30Z on the 9th = 00:30 on the 10th at UTC+8
        const ReadMap m = mapOf({{"a", utc(9, 15)}, {"b", utc(8, 17)}});
        // UTC: the 9th (today) and the 8th (yesterday).
        QCOMPARE(readingStreak(m, TestClock(nowMs, QTimeZone::utc())), 2);
        // UTC+8: 23:00 and 01:00, both on the 9th (yesterday).
        QCOMPARE(readingStreak(m, TestClock(nowMs, kUtc8)), 1);
    }

    // Calendar days, not 24-hour spans: a day of 23 hours still counts as one.
    void streakAcrossDaylightSaving()
    {
        const QTimeZone ny("America/New_York");
        // The named zone comes from the system's database, unlike the fixed offsets above, so it
        // may be missing.
        if (!ny.isValid())
            QSKIP("no time zone database (tzdata) on this machine");
        // Clocks went forward on 2024-03-10 at 02:00.
        TestClock clock(at("2024-03-11T00:10:00.000", ny), ny);
        // From the oldest mark to the clock's time is 46 hours 40 minutes. Dividing by 24 hours
        // would call that one day, though three calendar days are marked.
        const ReadMap m = mapOf({{"a", at("2024-03-11T00:05:00.000", ny)},
                                 {"b", at("2024-03-10T23:30:00.000", ny)},
                                 {"c", at("2024-03-09T00:30:00.000", ny)}});
        QCOMPARE(readingStreak(m, clock), 3);
    }
};

QTEST_GUILESS_MAIN(TestReadProgressStats)
#include "tst_read_progress_stats.moc"
