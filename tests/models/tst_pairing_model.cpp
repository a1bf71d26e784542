// The pairing screen's model against a loopback server: the code and its
// validity, the link and the sync after it, and what each failure says.

#include "fake_server.h"
#include "models/pairing_model.h"
#include "platform/app_context.h"
#include "shell/services.h"
#include "protocol/api.h"
#include "protocol/pref_keys.h"
#include "wait_for.h"

#include <QSignalSpy>
#include <QTest>

using namespace pw;
using pw::test::FakeServer;
using Answer = FakeServer::Answer;

// Lets an Answer travel in a QVariant, which addColumn<Answer>() and QFETCH rely on. The macro
// specializes a Qt template, so it has to stay at global scope, outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(FakeServer::Answer)

namespace {
const QString kPairCode = QLatin1String(api::kPairCodePath);
const QString kPair = QLatin1String(api::kPairPath);
// init() puts this into the secure store, so a started model must read back exactly this id.
const QString kDeviceId = QStringLiteral("0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");
} // namespace

// Each test function, and each row of a data table, runs between its own init() and cleanup(), so
// answers set on the server and recorded requests do not carry over from one row to the next.
class TestPairingModel : public QObject
{
    Q_OBJECT
    std::shared_ptr<AppContext> m_ctx;
    // Models receive a raw pointer to this. They are locals of the test functions, so they are
    // gone before the next init() replaces it.
    std::unique_ptr<pw::Services> m_services;
    std::unique_ptr<FakeServer> m_server;
    // The cast is unchecked: it holds only while makeLocal() supplies a MemorySecureStore.
    MemorySecureStore &secure() { return static_cast<MemorySecureStore &>(*m_ctx->secure); }

    // A started model, its address and device id read.
    void startModel(PairingModel &m)
    {
        QSignalSpy changed(&m, &PairingModel::stateChanged);
        m.start();
        // The id arrives through the event loop after start(), so the wait has to spin it. A
        // failed QVERIFY returns from this helper only; the calling test carries on.
        QVERIFY(QTest::qWaitFor([&] { return !m.deviceId().isEmpty(); }));
    }

  private Q_SLOTS:
    void init()
    {
        // The server comes first because its base URL is written into both stores further down.
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->start());
        m_ctx = AppContext::makeLocal();
        AppContext::install(m_ctx);
        m_services = std::make_unique<pw::Services>(m_ctx);
        // 1'765'000'000'000 ms is 2025-12-06 05:46:40 UTC. The clock is fixed so that code() can
        // compute the expected expiry time exactly.
        static_cast<TestClock &>(*m_ctx->clock).setNowMs(1'765'000'000'000);
        secure().values.insert(QLatin1String(keys::kDeviceId), kDeviceId);
        secure().values.insert(QLatin1String(keys::kAuthToken), QStringLiteral("tok-1"));
        // The base stored beside the token is the same address as the preference set below; code()
        // then expects the token to be sent as "Bearer tok-1".
        secure().values.insert(QLatin1String(keys::kAuthTokenApiBase), m_server->baseUrl());
        pw::test::must(m_ctx->prefs->setString(QLatin1String(keys::kApiBaseUrl), m_server->baseUrl()));
    }
    // Only the server goes here. The context and the services stay until the next init() replaces
    // them.
    void cleanup() { m_server.reset(); }

    void offline()
    {
        // The address is emptied before the model exists, so the model starts without a server to
        // talk to. link() must then finish by itself with the offline text and send nothing.
        pw::test::must(m_ctx->prefs->setString(QLatin1String(keys::kApiBaseUrl), QString()));
        PairingModel m;
        m.setServices(m_services.get());
        startModel(m);
        QVERIFY(!m.available());
        QCOMPARE(m.rowSubtitle(), PairingModel::offlineText());
        QCOMPARE(m.deviceId(), kDeviceId); // shown offline too
        m.link(QStringLiteral("ABCDE-FGHJK"));
        QTRY_VERIFY(!m.busy());
        QCOMPARE(m.message(), PairingModel::offlineText());
        QVERIFY(m_server->requests().isEmpty());
    }

    // An empty "code" column marks a row that must fail: code() expects an error message exactly
    // when no code was issued. A number and a string with markup are both valid JSON, yet both
    // must be refused as an unrecognizable answer.
    void code_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("issued") << Answer::json("{\"code\":\"ABCDE-FGHJK\",\"expires_in\":600}") << "ABCDE-FGHJK"
                                << "请在另一台设备的“关联其他设备”中输入此关联码";
        QTest::newRow("server error") << Answer::code(503, "{\"error\":\"storage_unavailable\"}") << ""
                                      << "服务器拒绝了请求（503），请稍后重试";
        QTest::newRow("code not a text") << Answer::json("{\"code\":12,\"expires_in\":600}") << ""
                                         << "服务器的回答无法识别，请稍后重试";
        QTest::newRow("code with markup") << Answer::json("{\"code\":\"<b>x</b> y\",\"expires_in\":600}") << ""
                                          << "服务器的回答无法识别，请稍后重试";
        QTest::newRow("no answer") << Answer::dropped() << ""
                                   << "无法连接服务器，请检查网络后重试";
    }

    void code()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, code);
        QFETCH(QString, message);
        m_server->setAnswer(kPairCode, answer);
        PairingModel m;
        m.setServices(m_services.get());
        startModel(m);
        QVERIFY(m.available());
        m.requestCode();
        // Checked before the event loop runs again, so requestCode() must set busy itself and not
        // wait for the network.
        QVERIFY(m.busy());
        QTRY_VERIFY(!m.busy());
        QCOMPARE(m.code(), code);
        QCOMPARE(m.message(), message);
        QCOMPARE(m.messageIsError(), code.isEmpty());
        if (!code.isEmpty()) {
            // 600 s from 05:46:40 UTC, in the clock's zone.
            const QString until = m_ctx->clock->toLocal(1'765'000'600'000).toString(QStringLiteral("HH:mm"));
            // The minutes come from expires_in: 600 s gives 10. The time is the clock's now plus
            // 600 s, cut to minutes, so in a UTC zone 05:56:40 shows as 05:56.
            QCOMPARE(m.codeValidity(), QStringLiteral("10 分钟内有效（%1 前），只能使用一次").arg(until));
        }
        // (A dropped connection may be tried twice by the network stack.)
        const auto sent = m_server->requestsTo(kPairCode);
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.last().header("Authorization"), QByteArray("Bearer tok-1"));
    }

    // link() tells the outcome by the message: the row whose text equals linkedText() is the
    // success. A 404 gets the wording about the code, while a 401 gets the general refusal with
    // its number.
    void link_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("linked") << Answer::json("{\"linked\":true}") << PairingModel::linkedText();
        QTest::newRow("wrong or expired") << Answer::json("{\"error\":\"code_unknown_or_expired\"}", 404)
                                          << "关联码错误或已过期，请在另一台设备上重新获取";
        QTest::newRow("session refused") << Answer::json("{\"error\":\"token_invalid\"}", 401)
                                         << "服务器拒绝了请求（401），请稍后重试";
        QTest::newRow("no answer") << Answer::dropped() << "无法连接服务器，请检查网络后重试";
    }

    void link()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, message);
        m_server->setAnswer(kPair, answer);
        PairingModel m;
        m.setServices(m_services.get());
        // Made before link() is called, so a sync that finishes early is still counted.
        QSignalSpy synced(&m, &PairingModel::syncFinished);
        startModel(m);
        m.link(QStringLiteral(" abcde-fghjk "));
        QTRY_VERIFY(!m.busy());
        QCOMPARE(m.message(), message);
        const bool linked = message == PairingModel::linkedText();
        QCOMPARE(m.linked(), linked);
        QCOMPARE(m.messageIsError(), !linked);
        const auto sent = m_server->requestsTo(kPair);
        QVERIFY(!sent.isEmpty());
        // The blanks around the typed code are gone but its letter case is kept: " abcde-fghjk "
        // is sent as "abcde-fghjk".
        QCOMPARE(sent.last().body, QByteArray("{\"code\":\"abcde-fghjk\"}"));
        // After a link the sync runs: the merge reaches the server.
        if (linked) {
            // The sync ends later than busy(), so it needs its own wait; only then is the merge
            // request counted.
            QTRY_COMPARE(synced.size(), 1);
            QCOMPARE(m_server->requestsTo(QLatin1String(api::kSyncMergePath)).size(), 1);
        } else {
            QCOMPARE(m_server->requestsTo(QLatin1String(api::kSyncMergePath)).size(), 0);
        }
    }

    // A code of blanks trims to nothing and is refused locally. The server is reachable here,
    // unlike in offline(), so the empty request list shows that the model itself held the request
    // back, with the same text as a 404.
    void emptyCodeIsNotSent()
    {
        PairingModel m;
        m.setServices(m_services.get());
        startModel(m);
        m.link(QStringLiteral("   "));
        QTRY_VERIFY(!m.busy());
        QCOMPARE(m.message(), QStringLiteral("关联码错误或已过期，请在另一台设备上重新获取"));
        QVERIFY(m_server->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPairingModel)
#include "tst_pairing_model.moc"
