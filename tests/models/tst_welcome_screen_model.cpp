/*
 * Runs the model on real timers and checks its signals with QSignalSpy, while the date it counts
 * from comes from a clock the test sets by hand. The context is installed again before each test
 * function and data row, so a clock moved in one does not reach the next. Display duration, stay
 * and clock are set, and the spy attached, before start().
 */
#include "models/welcome_screen_model.h"
#include "platform/app_context.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using pw::AppContext;
using pw::WelcomeScreenModel;

namespace {
// The cast is unchecked, so the installed context must hold a TestClock. The context keeps
// ownership of it.
pw::TestClock *testClock() { return static_cast<pw::TestClock *>(AppContext::current().clock.get()); }
} // namespace

// The welcome screen's hand-over and its countdown, without a window.
class TstWelcomeScreenModel : public QObject
{
    Q_OBJECT
  private slots:
    void init() { AppContext::install(AppContext::makeLocal()); }

    // Whichever comes first, the tap or the timer, hands over; nothing after it does.
    void entersExactlyOnce_data()
    {
        QTest::addColumn<bool>("tapAtOnce");
        QTest::addColumn<bool>("stay");
        QTest::addColumn<int>("tapAfterMs"); // -1: no later tap
        // Counted after the wait, so it includes the tap at once and the timer; "before" refers to
        // the later taps only.
        QTest::addColumn<int>("expectedBeforeTap");
        QTest::addColumn<int>("expectedAfterTap");
        QTest::newRow("tap in the first frame, then the timer") << true << false << -1 << 1 << 1;
        QTest::newRow("timer, then taps") << false << false << 200 << 1 << 1;
        QTest::newRow("stay: the timer never runs") << false << true << -1 << 0 << 0;
        QTest::newRow("stay: only a tap enters") << false << true << 200 << 0 << 1;
        QTest::newRow("stay: tap at once, then more taps") << true << true << 200 << 1 << 1;
    }
    void entersExactlyOnce()
    {
        QFETCH(bool, tapAtOnce);
        QFETCH(bool, stay);
        QFETCH(int, tapAfterMs);
        QFETCH(int, expectedBeforeTap);
        QFETCH(int, expectedAfterTap);
        WelcomeScreenModel model;
        model.setDisplayDuration(80);
        model.setStay(stay);
        QSignalSpy spy(&model, &WelcomeScreenModel::enter);
        model.start();
        if (tapAtOnce)
            model._enter();
        // Outlasts the 80 ms duration by 100 ms, so a timer still running after an early tap would
        // show up as a second signal.
        QTest::qWait(180);
        QCOMPARE(spy.count(), expectedBeforeTap);
        if (tapAfterMs >= 0) {
            // Two taps in a row: under stay the count must go from 0 to 1, not 2.
            model._enter();
            model._enter();
        }
        QCOMPARE(spy.count(), expectedAfterTap);
        QVERIFY(model.entered() == (spy.count() == 1));
    }

    void holdsForTheDisplayDuration()
    {
        WelcomeScreenModel model;
        QCOMPARE(model.displayDuration(), 4200);
        model.setDisplayDuration(300);
        QSignalSpy spy(&model, &WelcomeScreenModel::enter);
        QElapsedTimer clock;
        clock.start();
        model.start();
        QVERIFY(spy.wait(2000));
        // The clock starts before the model, so it covers the whole hold; 5 ms of early firing is
        // tolerated.
        QVERIFY2(clock.elapsed() >= 295, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(spy.count(), 1);
    }

    void countdownFollowsTheClock()
    {
        const QTimeZone zone("Asia/Shanghai");
        testClock()->setTimeZone(zone);
        testClock()->setNow(QDateTime(QDate(2026, 12, 18), QTime(19, 29, 59), zone)); // a Friday
        WelcomeScreenModel model;
        model.setStay(true);
        // Before its start-up hook the card shows zero.
        QCOMPARE(model.seconds(), QStringLiteral("00"));
        QSignalSpy spy(&model, &WelcomeScreenModel::countdownChanged);
        model.start();
        QCOMPARE((QStringList{model.days(), model.hours(), model.minutes(), model.seconds()}),
                 (QStringList{"00", "00", "00", "01"}));
        // One second later the meeting has begun: the next one is a week away.
        testClock()->advanceMs(1000);
        // Needs a fresh signal within 1.5 s of real time; one already sent by start() does not
        // count.
        QVERIFY(spy.wait(1500));
        QCOMPARE((QStringList{model.days(), model.hours(), model.minutes(), model.seconds()}),
                 (QStringList{"07", "00", "00", "00"}));
        QCOMPARE(WelcomeScreenModel::chipText(), QStringLiteral("▸ 2,148 里"));
    }
};

QTEST_MAIN(TstWelcomeScreenModel)
#include "tst_welcome_screen_model.moc"
