// The sync at start (merge, then pull), after a log-out, with answers that come
// late or never, and between two installations.

#include "sync_test_fixture.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestSyncStartup : public SyncTestFixture
{
    Q_OBJECT
  private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup() { m_server.reset(); }
    // At start, the incremental sync follows a merge that answered (whatever
    // its status) but not one that failed; the sync says it ran and how it ended.
    void startSequence_data()
    {
        QTest::addColumn<Answer>("merge");
        QTest::addColumn<bool>("pulled");
        QTest::addColumn<bool>("mergeApplied");
        QTest::addColumn<QString>("lastSync");
        const QByteArray entry = R"([{"key":"settings_merged","value":true}])";
        QTest::newRow("merge 200") << Answer::json(answerWith(entry, "\"m-1\"")) << true << true << "p-1";
        QTest::newRow("merge 500") << Answer::json(answerWith(entry, "\"m-1\""), 500) << true << false << "p-1";
        QTest::newRow("merge 404") << Answer::code(404) << true << false << "p-1";
        QTest::newRow("merge not JSON") << Answer::json("oops") << false << false << "";
        QTest::newRow("merge without entries") << Answer::json(R"({"server_time":"m-1"})") << false << false << "";
        QTest::newRow("merge without server_time")
            << Answer::json(R"({"entries":)" + entry + "}") << false << true << "";
        QTest::newRow("merge connection dropped") << Answer::dropped() << false << false << "";
    }
    void startSequence()
    {
        QFETCH(Answer, merge);
        QFETCH(bool, pulled);
        QFETCH(bool, mergeApplied);
        QFETCH(QString, lastSync);
        m_server->setAnswer(kMerge, merge);
        m_server->setAnswer(kPull, Answer::json(answerWith("[]", "\"p-1\"")));
        QSignalSpy state(&svc(), &SyncService::stateChanged);
        QCOMPARE(svc().state(), SyncService::State::Idle);
        startup();
        QCOMPARE(state.size(), 2); // running, then how it ended
        QCOMPARE(svc().state(), pulled ? SyncService::State::Synced : SyncService::State::Failed);
        QVERIFY(!m_server->requestsTo(kMerge).isEmpty()); // a dropped one may be resent
        QCOMPARE(m_server->requestsTo(kPull).size(), pulled ? 1 : 0);
        QCOMPARE(prefs().getBool("settings_merged").value_or(false), mergeApplied);
        QCOMPARE(prefs().getString("last_sync_time").value_or(QString()), lastSync);
    }

    void fullMergeResult()
    {
        m_server->setAnswer(kMerge, Answer::json(answerWith(R"([{"key":"settings_x","value":1}])", "\"m-9\"")));
        QCoro::waitFor(svc().init());
        const auto merged = await(svc().fullMerge());
        QVERIFY(merged.ok());
        QVERIFY(merged.value().has_value());
        QCOMPARE(QString::fromStdString((*merged.value())["server_time"].dump()), QStringLiteral("\"m-9\""));
        QCOMPARE(svc().lastSyncTime(), QStringLiteral("m-9"));
    }

    // Log-out clears the preferences store: the next start makes a new sync
    // device id, stays idle until an address is stored again, then pulls everything.
    void afterLogOut()
    {
        // The later merges answer 500, so the pull is the first to carry what is stored.
        m_server->setAnswers(kMerge, {Answer::json(answerWith("[]", "\"m-1\"")), Answer::code(500)});
        m_server->setAnswer(kPull, Answer::json(answerWith("[]", "\"p-1\"")));
        startup();
        QCOMPARE(text("device_id"), QString::number(kT0));
        QCOMPARE(text("last_sync_time"), QStringLiteral("p-1"));

        QVERIFY(prefs().clear()); // "退出登录"
        QVERIFY(!prefs().contains("last_sync_time"));
        m_clock->advanceMs(86400000);
        m_server->clearRequests();
        startup();
        QCOMPARE(m_server->requests().size(), 0);
        const QString newId = QString::number(kT0 + 86400000);
        QCOMPARE(text("device_id"), newId);

        pw::test::must(prefs().setString("api_base_url", m_server->baseUrl()));
        m_clock->advanceMs(1000);
        startup();
        QCOMPARE(
            QString::fromStdString(parse(m_server->requestsTo(kMerge).value(0).body)["device_id"].get<std::string>()),
            newId);
        QCOMPARE(m_server->requestsTo(kPull).size(), 1);
        QCOMPARE(m_server->requestsTo(kPull)[0].path, kPull);
    }

    // A read map pulled long after the entries were collected is merged into
    // the local one as it is then, marks made in the meantime included.
    void lateAnswerKeepsNewMarks_data()
    {
        QTest::addColumn<bool>("viaMerge");
        QTest::newRow("pull") << false;
        QTest::newRow("merge") << true;
    }
    void lateAnswerKeepsNewMarks()
    {
        QFETCH(bool, viaMerge);
        auto at = [&](qint64 delta) { return QByteArray::number(kT0 + delta); };
        setReadMap("{\"stage_01.1.1\":" + at(-5000) + ",\"stage_09.9.1\":" + at(-4000) + "}");
        const QByteArray server = "{\"stage_01.1.1\":" + at(-5000) + ",\"stage_02.2.1\":" + at(-3000) +
                                  ",\"stage_06.6.1\":" + at(90000) + "}";
        const QByteArray quoted = QByteArray::fromStdString(ojson(server.toStdString()).dump());
        const Answer late =
            Answer::delayed(600, Answer::json(answerWith(R"([{"key":"read_map","value":)" + quoted + "}]")));
        m_server->setAnswer(viaMerge ? kMerge : kPull, late);
        m_server->setAnswer(viaMerge ? kPull : kMerge, Answer::code(500));

        QCoro::waitFor(svc().init());
        const QString path = viaMerge ? kMerge : kPull;
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            if (viaMerge) {
                const auto r = co_await svc().fullMerge();
                Q_UNUSED(r);
            } else {
                const Status s = co_await svc().sync();
                Q_UNUSED(s);
            }
            done = true;
        };
        auto task = run();
        QTRY_COMPARE(m_server->requestsTo(path).size(), 1);
        QVERIFY(!done);

        // The reader marks sections while the answer is on its way.
        m_clock->advanceMs(60000);
        QVERIFY(pw::test::waitFor(AccessService::_markReadLocal("stage_01", "1.1")).ok());
        QVERIFY(pw::test::waitFor(AccessService::_markReadLocal("stage_04", "4.1")).ok());
        QVERIFY(pw::test::waitFor(AccessService::_markReadLocal("stage_06", "6.1")).ok());
        QTRY_VERIFY(done);

        // The local map with the server's sections added, the later time
        // winning; an old local mark the server did not return stays.
        const QByteArray expected = "{\"stage_01.1.1\":" + at(60000) + ",\"stage_09.9.1\":" + at(-4000) +
                                    ",\"stage_04.4.1\":" + at(60000) + ",\"stage_06.6.1\":" + at(90000) +
                                    ",\"stage_02.2.1\":" + at(-3000) + "}";
        QCOMPARE(readMap(), expected);
        QCOMPARE(text("last_sync_time"), QStringLiteral("st-1"));
    }

    // A merge that never answers leaves the rest of the program running.
    void unansweredMergeDoesNotBlock()
    {
        m_server->setAnswer(kMerge, Answer::noAnswer());
        bool finished = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await svc().runStartupSequence();
            finished = true;
        };
        auto task = run();
        QVERIFY(!finished);
        bool timerFired = false;
        QTimer::singleShot(20, [&] { timerFired = true; });
        QTRY_VERIFY(timerFired);
        QTRY_COMPARE(m_server->heldCount(), 1);
        QVERIFY(pw::test::waitFor(AccessService::_markReadLocal("stage_01", "1.1")).ok());
        QVERIFY(readMap().contains("stage_01.1.1"));
        QTest::qWait(300);
        QVERIFY(!finished);
        QCOMPARE(m_server->requestsTo(kPull).size(), 0);
        // Closing the server ends the request as a transport failure: no sync follows.
        m_server.reset();
        QTRY_VERIFY(finished);
    }

    // Two installations (their own data folders) carry a read mark from one
    // to the other through one server: merge, push, pull.
    void twoInstallations()
    {
        m_server->enableSyncStore(kToken);
        QTemporaryDir dirA, dirB;
        QVERIFY(dirA.isValid() && dirB.isValid());

        auto ctxA = makeContext(dirA.path());
        AppContext::install(ctxA);
        QVERIFY(pw::test::waitFor(AccessService::_markReadLocal("stage_01", "1.1")).ok());
        startup();
        QCOMPARE(m_server->requestsTo(kMerge).size(), 1);
        QCOMPARE(m_server->requestsTo(kPush).size(), 1);
        QCOMPARE(m_server->requestsTo(kPull).size(), 1);
        const QString deviceA = text(*ctxA->prefs, "device_id");

        // B, started a minute later, marks a section of its own.
        auto ctxB = makeContext(dirB.path());
        static_cast<TestClock &>(*ctxB->clock).setNowMs(kT0 + 60000);
        AppContext::install(ctxB);
        QVERIFY(pw::test::waitFor(AccessService::_markReadLocal("stage_02", "2.1")).ok());
        startup();
        // B's own mark first, then what the server brought.
        QCOMPARE(ctxB->prefs->getUtf8("read_map").value_or(""),
                 QByteArray("{\"stage_02.2.1\":") + QByteArray::number(kT0 + 60000) +
                     ",\"stage_01.1.1\":" + QByteArray::number(kT0) + "}");
        QVERIFY(text(*ctxB->prefs, "device_id") != deviceA);

        // A starts again from its folder, and pulls B's mark.
        ctxA.reset();
        auto ctxA2 = makeContext(dirA.path());
        static_cast<TestClock &>(*ctxA2->clock).setNowMs(kT0 + 120000);
        AppContext::install(ctxA2);
        QCOMPARE(text(*ctxA2->prefs, "device_id"), deviceA);
        m_server->clearRequests();
        startup();
        QCOMPARE(m_server->requestsTo(kPull).value(0).path, QStringLiteral("/api/v1/sync/pull?since=seq%3A2"));
        const auto readA = QCoro::waitFor(AccessService::readEverSections("stage_02"));
        QCOMPARE(readA, QSet<QString>{"2.1"});
        QCOMPARE(QCoro::waitFor(AccessService::readEverSections("stage_01")), QSet<QString>{"1.1"});
        // The same marks on both, each in the order it learnt them.
        const auto mapA = ReadMap::decode(ctxA2->prefs->getUtf8("read_map").value_or("A"));
        const auto mapB = ReadMap::decode(ctxB->prefs->getUtf8("read_map").value_or("B"));
        QVERIFY(mapA && mapB);
        QCOMPARE(mapA->size(), mapB->size());
        for (const auto &e : mapB->entries())
            QCOMPARE(mapA->value(e.key), std::optional<qint64>(e.ms));
    }
};

QTEST_GUILESS_MAIN(TestSyncStartup)
#include "tst_sync_startup.moc"
