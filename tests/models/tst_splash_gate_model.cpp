/*
 * Plays a start-up in which the server accepts the sync's merge request but leaves it open, and
 * checks that the welcome still gives way to the main screen. init() starts a local server, seeds
 * a context with its address and a stored login, and builds the services on top. The gate and the
 * main screen then work through those same services, one after the other, while the merge stays
 * held.
 */
#include "fake_server.h"
#include "wait_for.h"
#include "models/main_screen_model.h"
#include "models/splash_gate_model.h"
#include "platform/app_context.h"
#include "shell/services.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace pw;
using pw::test::FakeServer;
using Answer = FakeServer::Answer;

class TestSplashGateModel : public QObject
{
    Q_OBJECT
  private:
    std::unique_ptr<FakeServer> m_server;
    std::shared_ptr<AppContext> m_ctx;
    std::unique_ptr<pw::Services> m_services;

    // The cast is unchecked: it holds as long as makeLocal() puts a MemorySecureStore in the
    // context.
    MemorySecureStore &secure() { return static_cast<MemorySecureStore &>(*m_ctx->secure); }

  private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->start());
        m_ctx = AppContext::makeLocal();
        pw::test::must(m_ctx->prefs->setString("api_base_url", m_server->baseUrl()));
        secure().values.insert("auth_token", "old-token");
        secure().values.insert("auth_token_api_base", m_server->baseUrl()); // the server that issued it
        secure().values.insert("device_id", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");
        AppContext::install(m_ctx);
        m_services = std::make_unique<pw::Services>(m_ctx);
    }
    void cleanup() { m_server.reset(); }

    // The sync's merge never answers: the gate still hands over, the main
    // screen starts its own work and the event loop keeps running.
    void unansweredSyncDoesNotHoldTheGate()
    {
        m_server->setAnswer("/api/v1/sync/merge", Answer::noAnswer());
        m_server->setAnswer("/api/v1/auth/device-login", Answer::json(R"({"token":"new-token"})"));

        SplashGateModel gate;

        gate.setServices(m_services.get());
        QSignalSpy welcome(&gate, &SplashGateModel::welcomeChanged);
        gate.start();
        gate.start(); // the sequence runs once
        // Waits until the merge has reached the server and is being held, so the steps below run
        // with the sync truly pending.
        QTRY_COMPARE(m_server->heldCount(), 1);

        bool ticked = false;
        // The timer fires only if the event loop is being served; a gate that blocked on the sync
        // would leave ticked false.
        QTimer::singleShot(10, [&] { ticked = true; });
        QTRY_VERIFY(ticked);

        QVERIFY(gate.welcome());
        gate.handOver();
        QVERIFY(!gate.welcome());
        QCOMPARE(welcome.size(), 1);

        MainScreenModel main;

        main.setServices(m_services.get());
        main.start();
        // The stored token changes from old-token to new-token, which shows the login went through
        // beside the held merge.
        QTRY_COMPARE(secure().values.value("auth_token"), QStringLiteral("new-token"));
        main.select(2);
        QCOMPARE(main.currentIndex(), 2);

        QCOMPARE(m_server->requestsTo("/api/v1/sync/merge").size(), 1);
        // One merge despite two start() calls, and no pull, since the merge before it has had no
        // answer.
        QCOMPARE(m_server->requestsTo("/api/v1/sync/pull").size(), 0);
        QCOMPARE(m_server->heldCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSplashGateModel)
#include "tst_splash_gate_model.moc"
