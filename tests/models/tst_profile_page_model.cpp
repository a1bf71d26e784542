/*
 * Drives ProfilePageModel from start() to its Loaded state, with services built on a fresh local
 * context. Most slots set a weekly loader coroutine first, so that a delay, an odd value or a
 * thrown error can be staged; one leaves the loader alone and seeds the preferences instead.
 * Loaded is awaited through QTRY macros, as the count may come only after the event loop has run.
 */
#include "models/profile_page_model.h"
#include "wait_for.h"
#include "platform/app_context.h"
#include "shell/services.h"
#include "progress/access_service.h"

#include <QCoro/QCoroTimer>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace pw;

class TestProfilePageModel : public QObject
{
    Q_OBJECT
    std::unique_ptr<pw::Services> m_services;

  private Q_SLOTS:
    // QTest calls this before each test function and each data row, so a case starts with its own
    // context and services.
    void init()
    {
        const auto ctx = AppContext::makeLocal();
        AppContext::install(ctx);
        m_services = std::make_unique<pw::Services>(ctx);
    }

    // The strip waits for the count; the figures and the name are fixed.
    void beforeAndAfterLoading()
    {
        ProfilePageModel page;
        page.setWeeklyLoader([]() -> QCoro::Task<QVariantMap> {
            // The 50 ms timer keeps the loader suspended while start() returns, so the Loading
            // state and the fixed figures can be checked before the count is there.
            QTimer t;
            t.start(50);
            co_await t;
            co_return QVariantMap{{"readCount", 3}};
        });
        page.setServices(m_services.get());
        page.start();
        QCOMPARE(page.state(), ProfilePageModel::State::Loading);
        QCOMPARE(page.name(), QStringLiteral("行者"));
        QCOMPARE(page.stats()->rowCount(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(page.stats()->index(i).data(ProfileStatsModel::FigureRole).toString(), QStringLiteral("0"));
        QCOMPARE(page.stats()->index(0).data(ProfileStatsModel::LabelRole).toString(), QStringLiteral("光照天数"));
        QCOMPARE(page.stats()->index(1).data(ProfileStatsModel::LabelRole).toString(), QStringLiteral("发表帖子"));
        QCOMPARE(page.menu()->index(0).data(ProfileMenuModel::TitleRole).toString(), QStringLiteral("我的祷告"));
        QCOMPARE(page.menu()->index(0).data(ProfileMenuModel::SubtitleRole).toString(), QStringLiteral("祷告事项"));
        QTRY_COMPARE(page.state(), ProfilePageModel::State::Loaded);
        QCOMPARE(page.weeklyText(), QStringLiteral("本周已读：3 里路"));
    }

    void readCount_data()
    {
        QTest::addColumn<QVariantMap>("progress");
        QTest::addColumn<int>("count");
        QTest::newRow("count") << QVariantMap{{"readCount", 7}} << 7;
        QTest::newRow("missing") << QVariantMap{} << 0;
        // A null value and the text "3" both give 0, although QVariant would turn that text into 3
        // if simply asked for an int.
        QTest::newRow("null") << QVariantMap{{"readCount", QVariant::fromValue(nullptr)}} << 0;
        QTest::newRow("text") << QVariantMap{{"readCount", "3"}} << 0;
    }
    void readCount()
    {
        QFETCH(QVariantMap, progress);
        QFETCH(int, count);
        ProfilePageModel page;
        page.setWeeklyLoader([progress]() -> QCoro::Task<QVariantMap> { co_return progress; });
        page.setServices(m_services.get());
        page.start();
        QTRY_COMPARE(page.state(), ProfilePageModel::State::Loaded);
        QCOMPARE(page.weeklyCount(), count);
    }

    void failedLoadShowsZero()
    {
        ProfilePageModel page;
        page.setWeeklyLoader([]() -> QCoro::Task<QVariantMap> {
            // The co_return that is never reached makes this lambda a coroutine, so the exception
            // is kept in the task and surfaces when the task is awaited, not at the call.
            throw std::runtime_error("store unreadable");
            co_return QVariantMap{};
        });
        page.setServices(m_services.get());
        page.start();
        QTRY_COMPARE(page.state(), ProfilePageModel::State::Loaded);
        QCOMPARE(page.weeklyText(), QStringLiteral("本周已读：0 里路"));
    }

    // The real store: marks of this week count, an older one does not.
    void countsThisWeeksMarks()
    {
        auto clock = std::static_pointer_cast<TestClock>(AppContext::current().clock);
        const qint64 now = clock->nowMs();
        // A week is 604800000 ms. A mark aged exactly that still counts and one a millisecond
        // older does not, so the three marks give 2. The edge holds only while the clock still
        // reads the same now.
        pw::test::must(AppContext::current().prefs->setString(
            "read_map", QStringLiteral(R"({"stage_01.1.1":%1,"stage_01.1.2":%2,"stage_02.2.1":%3})")
                            .arg(now - 1000)
                            .arg(now - 604800000)
                            .arg(now - 604800001)));
        ProfilePageModel page;
        page.setServices(m_services.get());
        page.start();
        QTRY_COMPARE(page.state(), ProfilePageModel::State::Loaded);
        QCOMPARE(page.weeklyText(), QStringLiteral("本周已读：2 里路"));
    }

    // A page gone before its count arrives is left alone.
    void closedBeforeLoad()
    {
        bool finished = false;
        {
            // Leaving this scope destroys the page while the 20 ms timer is still pending.
            ProfilePageModel page;
            page.setWeeklyLoader([&finished]() -> QCoro::Task<QVariantMap> {
                QTimer t;
                t.start(20);
                co_await t;
                finished = true;
                co_return QVariantMap{{"readCount", 1}};
            });
            page.setServices(m_services.get());
            page.start();
        }
        QTRY_VERIFY(finished);
    }
};

QTEST_GUILESS_MAIN(TestProfilePageModel)
#include "tst_profile_page_model.moc"
