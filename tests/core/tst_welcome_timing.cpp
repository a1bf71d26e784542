/*
 * Checks the arithmetic behind the welcome screen against fixed values: the easing curve, the
 * progress of single steps, the two repeating animations, the number formats and the countdown.
 * The functions are called without an object and get the time as an argument, so no row depends on
 * the clock or on an earlier row. Each _data function fills the table for the test of the same
 * name. The countdown test chains two calls: the remaining time from one is split into day, hour,
 * minute and second cells by the other.
 */
#include "welcome/welcome_timing.h"

#include <QTest>
#include <QTimeZone>

using pw::WelcomeTiming;

// The welcome screen's entrance curve, its step timing, the figure format and
// the countdown to the next Friday-evening meeting.
class TstWelcomeTiming : public QObject
{
    Q_OBJECT
  private slots:
    void easeOut_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        // Reference values from bisection on the curve's parameter.
        QTest::newRow("start is exact") << 0.0 << 0.0;
        QTest::newRow("end is exact") << 1.0 << 1.0;
        QTest::newRow("0.1") << 0.1 << 0.16057215423753346;
        QTest::newRow("0.25") << 0.25 << 0.37813813082510983;
        QTest::newRow("0.5") << 0.5 << 0.6846431874274607;
        QTest::newRow("0.75") << 0.75 << 0.906535349281175;
        QTest::newRow("0.9") << 0.9 << 0.9829733903484372;
        QTest::newRow("below 0 holds at 0") << -0.5 << 0.0;
        QTest::newRow("past 1 holds at 1") << 1.5 << 1.0;
    }
    void easeOut()
    {
        QFETCH(double, x);
        QFETCH(double, expected);
        // Values between the ends get an absolute tolerance of 1e-12. On failure 17 significant
        // digits are printed, enough to identify a double exactly.
        const double y = WelcomeTiming::easeOut(x);
        if (expected == 0.0 || expected == 1.0)
            QCOMPARE(y, expected); // exactly, not nearly
        else
            QVERIFY2(std::abs(y - expected) < 1e-12, qPrintable(QString::number(y, 'g', 17)));
    }

    void easeOutRisesSmoothly()
    {
        // Starts from the curve's value at 0 and walks to 1 in steps of 0.0001. Each step must
        // rise strictly, even near the flat end, so a solver that stalls or jumps between
        // neighbouring inputs is caught.
        double previous = 0;
        for (int i = 1; i <= 10000; ++i) {
            const double y = WelcomeTiming::easeOut(i / 10000.0);
            QVERIFY2(y > previous, qPrintable(QString::number(i)));
            // At slope 3 / 1.74, about 1.72, a step gains some 0.00017, so the bound leaves more
            // than threefold room and still catches a jump.
            QVERIFY(y - previous < 0.0006); // steepest at the start: slope 3 / 1.74
            previous = y;
        }
    }

    void stage_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("expected");
        QTest::newRow("before start") << 100.0 << 150.0 << 800.0 << 0.0;
        QTest::newRow("at start") << 150.0 << 150.0 << 800.0 << 0.0;
        // Progress is linear here, with no easing: (550 - 150) / 800 = 0.5. Outside the step it
        // holds at 0 or 1.
        QTest::newRow("half way") << 550.0 << 150.0 << 800.0 << 0.5;
        QTest::newRow("at end") << 950.0 << 150.0 << 800.0 << 1.0;
        QTest::newRow("after end") << 3200.0 << 150.0 << 800.0 << 1.0;
        // 100 + 2900 = 3000, so the line is complete at exactly this moment.
        QTest::newRow("trail line at 3000") << 3000.0 << 100.0 << 2900.0 << 1.0;
        QTest::newRow("trail line at 1550") << 1550.0 << 100.0 << 2900.0 << 0.5;
        QTest::newRow("trail opacity at 1300") << 1300.0 << 1050.0 << 500.0 << 0.5;
    }
    void stage()
    {
        QFETCH(double, t);
        QFETCH(double, start);
        QFETCH(double, duration);
        QFETCH(double, expected);
        QCOMPARE(WelcomeTiming::_stage(t, start, duration), expected);
    }

    // Every entrance step is invisible at t = 0 and complete at t = 3200.
    void entranceEnds_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("duration");
        QTest::newRow("logo") << 150.0 << 800.0;
        // Letters start 130 ms apart; the one at index 7 starts at 1460 and ends at 2010.
        QTest::newRow("last title letter") << 550.0 + 130 * 7 << 550.0;
        QTest::newRow("subtitle") << 1150.0 << 800.0;
        QTest::newRow("slogan") << 1350.0 << 800.0;
        QTest::newRow("motto") << 1550.0 << 800.0;
        QTest::newRow("stats") << 1750.0 << 800.0;
        // Starts at 1100 + 800 = 1900 and ends at 2400.
        QTest::newRow("last footprint") << 1100.0 + 200 * 4 << 500.0;
        // Ends at 2700, the latest of these rows and 500 ms before the entrance is over.
        QTest::newRow("card") << 2000.0 << 700.0;
    }
    void entranceEnds()
    {
        QFETCH(double, start);
        QFETCH(double, duration);
        QCOMPARE(WelcomeTiming::eased(0, start, duration), 0.0);
        // A step whose start plus duration went past bootMs would still be unfinished here. Check
        // this sum when changing a delay.
        QCOMPARE(WelcomeTiming::eased(WelcomeTiming::bootMs, start, duration), 1.0);
    }

    // The road's value wraps once per 26.4 s; the pulse rises for 1.8 s and
    // falls for the next 1.8 s.
    void roadAndPulse_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("road");
        QTest::addColumn<double>("pulse");
        QTest::newRow("start") << 0.0 << 0.0 << 0.0;
        QTest::newRow("half a rise") << 900.0 << 900.0 / 26400 << 0.5;
        QTest::newRow("top") << 1800.0 << 1800.0 / 26400 << 1.0;
        // 900 ms into the fall: 1 - 900 / 1800 = 0.5, the same value as half way up.
        QTest::newRow("falling") << 2700.0 << 2700.0 / 26400 << 0.5;
        QTest::newRow("one pulse") << 3600.0 << 3600.0 / 26400 << 0.0;
        // The road has 1320 ms of its second round behind it, 1320 / 26400 = 0.05. For the pulse,
        // 15 whole half periods put it in a fall, 0.4 of the way down, hence 0.6.
        QTest::newRow("road wraps") << 26400.0 + 1320 << 0.05 << 0.6; // 27.72 s: 15.4 half periods
    }
    void roadAndPulse()
    {
        QFETCH(double, ms);
        QFETCH(double, road);
        QFETCH(double, pulse);
        QVERIFY(qAbs(WelcomeTiming::roadValue(ms) - road) < 1e-9);
        QVERIFY(qAbs(WelcomeTiming::pulseValue(ms) - pulse) < 1e-9);
    }

    // Covers both sides of the first comma, a digit count divisible by three, which must not get a
    // leading comma, and a number with two commas.
    void fmtNum_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("7") << qint64(7) << "7";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1,000";
        QTest::newRow("2148") << qint64(2148) << "2,148";
        QTest::newRow("100000") << qint64(100000) << "100,000";
        QTest::newRow("1234567") << qint64(1234567) << "1,234,567";
    }
    void fmtNum()
    {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(WelcomeTiming::_fmtNum(n), expected);
    }

    // Two digits are a minimum, not a limit: 123 stays whole.
    void pad()
    {
        QCOMPARE(WelcomeTiming::_pad(0), QStringLiteral("00"));
        QCOMPARE(WelcomeTiming::_pad(7), QStringLiteral("07"));
        QCOMPARE(WelcomeTiming::_pad(10), QStringLiteral("10"));
        QCOMPARE(WelcomeTiming::_pad(123), QStringLiteral("123"));
    }

    void countdown_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("nowLocal");
        QTest::addColumn<QStringList>("cells");
        const QTimeZone sh("Asia/Shanghai");
        // 2026-12-18 is a Friday.
        auto at = [](const QTimeZone &z, int d, int h, int m, int s, int ms = 0) {
            // Day d of December 2026 as wall-clock time in the given zone.
            return QDateTime(QDate(2026, 12, d), QTime(h, m, s, ms), z);
        };
        QTest::newRow("Friday 19:29:59") << "Asia/Shanghai" << at(sh, 18, 19, 29, 59)
                                         << QStringList{"00", "00", "00", "01"};
        // At the very moment of the meeting the count goes to the next one, a full week away,
        // instead of showing zeros.
        QTest::newRow("Friday 19:30:00 is not strictly later")
            << "Asia/Shanghai" << at(sh, 18, 19, 30, 0) << QStringList{"07", "00", "00", "00"};
        QTest::newRow("Friday 19:30:01") << "Asia/Shanghai" << at(sh, 18, 19, 30, 1)
                                         << QStringList{"06", "23", "59", "59"};
        QTest::newRow("Saturday 19:30:00")
            << "Asia/Shanghai" << at(sh, 19, 19, 30, 0) << QStringList{"06", "00", "00", "00"};
        // From Tuesday 08:05:30 to Friday 08:05:30 is 3 days; from there to 19:30:00 is 11:24:30.
        QTest::newRow("Tuesday morning") << "Asia/Shanghai" << at(sh, 15, 8, 5, 30)
                                         << QStringList{"03", "11", "24", "30"};
        // 19 h 30 min and half a second remain; the cells drop the fraction rather than round it
        // up.
        QTest::newRow("Thursday 23:59:59.500")
            << "Asia/Shanghai" << at(sh, 17, 23, 59, 59, 500) << QStringList{"00", "19", "30", "00"};
        QTest::newRow("Sunday in UTC") << "UTC" << at(QTimeZone::utc(), 20, 0, 0, 0)
                                       << QStringList{"05", "19", "30", "00"};
    }
    void countdown()
    {
        QFETCH(QDateTime, nowLocal);
        QFETCH(QStringList, cells);
        const qint64 left = WelcomeTiming::_remaining(nowLocal);
        // Zero must not occur, since the next meeting is strictly later than now.
        QVERIFY(left > 0);
        const auto c = WelcomeTiming::cells(left);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{c.days, c.hours, c.minutes, c.seconds}), cells);
    }
};

QTEST_GUILESS_MAIN(TstWelcomeTiming)
#include "tst_welcome_timing.moc"
