/*
 * Tests the account deletion screen's model against a local server: the confirmation box that
 * unlocks it, the single request, the message for each answer, and the clearing of the
 * preferences. init() starts the server first, because its address goes into both stores, then
 * builds the context and the services that the models use. Deletion runs asynchronously, so the
 * tests poll for the dialog, the request or the emptied preferences.
 */
#include "fake_server.h"
#include "protocol/api.h"
#include "wait_for.h"
#include "models/account_delete_model.h"
#include "platform/app_context.h"
#include "shell/services.h"

#include <QSignalSpy>
#include <QTest>

using namespace pw;
using pw::test::FakeServer;
using Answer = FakeServer::Answer;

// Lets Answer travel through a test data column. It has to stand before the first use of the type
// there.
Q_DECLARE_METATYPE(FakeServer::Answer)

namespace {
const QString kDelete = QLatin1String(pw::api::kAccountDeletePath);
const QString kBaseText = QStringLiteral("您的本地数据已清除。\n如需重新使用，请重新打开 App。");
} // namespace

class TestAccountDeleteModel : public QObject
{
    Q_OBJECT
  private:
    std::shared_ptr<AppContext> m_ctx;
    std::unique_ptr<pw::Services> m_services;
    std::unique_ptr<FakeServer> m_server;
    PreferencesStore &prefs() { return *m_ctx->prefs; }
    // The cast is unchecked and relies on makeLocal() supplying the in-memory store.
    MemorySecureStore &secure() { return static_cast<MemorySecureStore &>(*m_ctx->secure); }

  private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->start());
        m_ctx = AppContext::makeLocal();
        // Longer than the 200 ms of the delayed answers, so those still arrive, yet short enough
        // for the row without an answer to end quickly.
        m_ctx->httpSettings.accountDeleteMs = 300;
        AppContext::install(m_ctx);
        m_services = std::make_unique<pw::Services>(m_ctx);
        secure().values.insert("device_id", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");
        secure().values.insert("auth_token", "tok-1");
        secure().values.insert("auth_token_api_base", m_server->baseUrl()); // the server that issued it
        secure().values.insert("dark_mode", "false");
        pw::test::must(prefs().setString("api_base_url", m_server->baseUrl()));
        pw::test::must(prefs().setUtf8("read_map", R"({"stage_01.1.1":1})"));
        pw::test::must(prefs().setInt("devotional_days", 3));
    }
    void cleanup() { m_server.reset(); }

    void boxGatesTheButton()
    {
        AccountDeleteModel m;
        m.setServices(m_services.get());
        QVERIFY(!m.canDelete());
        // Calls the action directly, past the disabled button, because the model itself must
        // refuse it.
        m._doDelete();
        QVERIFY(!m.deleting());
        m.setConfirmed(true);
        QVERIFY(m.canDelete());
        m.setConfirmed(false);
        QVERIFY(!m.canDelete());
        m._doDelete();
        // Gives a request sent by mistake time to reach the server before the count is taken.
        QTest::qWait(50);
        QCOMPARE(m_server->requests().size(), 0);
        // The three preferences that init() wrote are still there.
        QCOMPARE(prefs().keys().size(), 3);
    }

    void deletion_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("unconfirmed");
        QTest::newRow("server confirms") << Answer::delayed(200, Answer::json("{}")) << false;
        // An error status ends like no answer at all: local data is cleared and the text gains the
        // line about the missing confirmation.
        QTest::newRow("server has no such path") << Answer::delayed(200, Answer::code(404)) << true;
        QTest::newRow("server does not answer") << Answer::noAnswer() << true;
    }
    void deletion()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, unconfirmed);
        m_server->setAnswer(kDelete, answer);
        // A copy taken before the deletion: the secure store, token included, has to come out
        // unchanged while the preferences are emptied.
        const auto secureBefore = secure().values;
        AccountDeleteModel m;
        m.setServices(m_services.get());
        QSignalSpy leave(&m, &AccountDeleteModel::leaveToFirstScreen);
        m.setConfirmed(true);
        m._doDelete();
        QVERIFY(m.deleting());
        QVERIFY(!m.canDelete());
        m._doDelete(); // the button is disabled from the first press on
        // Ticking the box afresh must not unlock the button while a deletion is running.
        m.setConfirmed(false);
        m.setConfirmed(true);
        QVERIFY(!m.canDelete());

        QTRY_VERIFY(m.dialogVisible());
        QCOMPARE(m_server->requestsTo(kDelete).size(), 1);
        QCOMPARE(m_server->requestsTo(kDelete)[0].header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(m.dialogTitle(), QStringLiteral("账号已注销"));
        QCOMPARE(m.dialogText(),
                 unconfirmed ? kBaseText + QStringLiteral("\n服务器暂未确认注销，请稍后联系我们。") : kBaseText);
        QCOMPARE(prefs().keys(), QStringList());
        QCOMPARE(secure().values, secureBefore);

        m.acknowledge(); // "好的"
        QVERIFY(!m.dialogVisible());
        QCOMPARE(leave.size(), 1);
        QVERIFY(m.deleting()); // never back
        QVERIFY(!m.canDelete());
    }

    // A screen closed while the request is out: nothing is applied to it,
    // but the local clearing still happens.
    void screenClosedMeanwhile()
    {
        m_server->setAnswer(kDelete, Answer::delayed(200, Answer::json("{}")));
        auto m = std::make_unique<AccountDeleteModel>();
        m->setServices(m_services.get());
        m->setConfirmed(true);
        m->_doDelete();
        // Waits until the request is really out. Destroying the model sooner would test a deletion
        // that had not reached the server.
        QTRY_COMPARE(m_server->requestsTo(kDelete).size(), 1);
        m.reset();
        // The answer is still pending when the model goes, so the clearing cannot depend on the
        // model being alive.
        QTRY_COMPARE(prefs().keys(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestAccountDeleteModel)
#include "tst_account_delete_model.moc"
