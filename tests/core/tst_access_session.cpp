/*
 * Checks how a session token is obtained, stored and reused. A typical test starts a FakeServer,
 * which also becomes the configured address, sets the answers of the two login paths, may store an
 * earlier token, and then calls AccessService through ensure() or refreshSession(). The outcome is
 * read from three places: the token returned, the secure store, and the requests the server
 * recorded. A token is stored together with the address that issued it, and many tests turn on
 * that pair. Session is tested on top of the same store and preferences.
 */
#include "fake_server.h"
#include "protocol/api.h"
#include "log_capture.h"
#include "platform/app_context.h"
#include "progress/access_service.h"
#include "progress/session.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace pw;
using pw::test::FakeServer;
using pw::test::LogCapture;
using Answer = FakeServer::Answer;

// Lets an Answer travel through QVariant, which QTest needs for the columns of login_data() and
// for QFETCH.
Q_DECLARE_METATYPE(FakeServer::Answer)

namespace {

const QString kDeviceLogin = QLatin1String(pw::api::kDeviceLoginPath);
const QString kDevLogin = QLatin1String(pw::api::kDevLoginPath);
// A known id put into the store by init(), so that the login body can be compared byte for byte.
const QString kDeviceId = QStringLiteral("0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");

} // namespace

class TestAccessSession : public QObject
{
    Q_OBJECT
  private:
    std::shared_ptr<AppContext> m_ctx;
    // The context's own store under its concrete type; tests change its values directly, without
    // going through AccessService.
    std::shared_ptr<MemorySecureStore> m_secure;
    std::unique_ptr<FakeServer> m_server;

    // Needs the context made by init(), and has to run before storeToken(), which reads the
    // address that is set here.
    void startServer(FakeServer::Mode mode = FakeServer::Mode::Http)
    {
        m_server = std::make_unique<FakeServer>(mode);
        QVERIFY(m_server->start());
        // The HTTPS server is reached with a client configuration supplied by the fake server
        // itself, set before the first request goes out.
        if (mode == FakeServer::Mode::Https)
            m_ctx->http->setSslConfiguration(FakeServer::clientSslConfiguration());
        QVERIFY(m_ctx->prefs->setString("api_base_url", m_server->baseUrl()));
    }
    // A token as a login at the configured address left it.
    void storeToken(const QString &token)
    {
        m_secure->values.insert("auth_token", token);
        // The address is recorded beside the token because a token without a matching address is
        // not used. Called before startServer(), this would record something other than the
        // server's address.
        m_secure->values.insert("auth_token_api_base", m_ctx->prefs->getString("api_base_url").value_or(QString()));
    }
    // Without force, a usable stored token is returned as it is. With force, a login is tried
    // first and the stored token is what remains if that fails. The base comes straight from the
    // server, not from the preference.
    std::optional<QString> ensure(bool force)
    {
        return QCoro::waitFor(AccessService::_ensureToken(m_server->baseUrl(), force));
    }

  private Q_SLOTS:
    void init()
    {
        m_ctx = AppContext::makeLocal();
        // Keeps the time-out rows short: two unanswered attempts take about 600 ms. It must stay
        // well below the 2000 ms delay used in login_data(), or that late answer would arrive in
        // time.
        m_ctx->httpSettings.deviceLoginMs = 300;
        m_secure = std::static_pointer_cast<MemorySecureStore>(m_ctx->secure);
        // With an id already present, a login has no need to create one, so these tests deal with
        // the token alone.
        m_secure->values.insert("device_id", kDeviceId);
        AppContext::install(m_ctx);
    }
    // Runs after each data row as well, so no row inherits another's answers or recorded requests.
    void cleanup() { m_server.reset(); }

    void storedTokenWithoutRequest()
    {
        startServer();
        storeToken("stored-token");
        QCOMPARE(ensure(false), std::optional<QString>("stored-token"));
        // The stored token is taken on trust: it is not checked with the server before it is
        // returned.
        QCOMPARE(m_server->requests().size(), 0);
    }

    // The two login paths in order; success only on 200 with a text "token";
    // every failure keeps the stored token.
    void login_data()
    {
        QTest::addColumn<Answer>("first");
        QTest::addColumn<Answer>("second");
        QTest::addColumn<QString>("stored");   // empty: none stored
        QTest::addColumn<QString>("expected"); // empty: nothing returned
        QTest::addColumn<int>("requests");

        const Answer tokenA = Answer::json(R"({"token":"token-A","user":{"id":1}})");
        const Answer tokenB = Answer::json(R"({"token":"token-B"})");
        // The second path has an answer ready too, so a count of 1 and token-A show that it was
        // not tried.
        QTest::newRow("first path 200") << tokenA << tokenB << "old"
                                        << "token-A" << 1;
        QTest::newRow("first 404, second 200") << Answer::code(404) << tokenB << "old"
                                               << "token-B" << 2;
        // The body holds a perfectly good token, so it is the status alone that sends the login on
        // to the second path.
        QTest::newRow("first 201 is not success") << Answer::json(R"({"token":"x"})", 201) << tokenB << ""
                                                  << "token-B" << 2;
        QTest::newRow("both 500, stored kept") << Answer::code(500) << Answer::code(500) << "old"
                                               << "old" << 2;
        // With no stored token to fall back on, two failures leave the caller with nothing, and
        // nothing is written.
        QTest::newRow("both 500, none stored") << Answer::code(500) << Answer::code(503) << ""
                                               << "" << 2;
        QTest::newRow("both time out, stored kept") << Answer::noAnswer() << Answer::noAnswer() << "old"
                                                    << "old" << 2;
        QTest::newRow("both time out, none stored") << Answer::noAnswer() << Answer::noAnswer() << ""
                                                    << "" << 2;
        // The answer with token-A comes after 2000 ms but the limit is 300 ms, so the attempt is
        // given up and token-B from the second path is the one returned and stored.
        QTest::newRow("first times out, second 200") << Answer::delayed(2000, tokenA) << tokenB << ""
                                                     << "token-B" << 2;
        // A 200 ends the attempts even when its body is useless.
        QTest::newRow("token null") << Answer::json(R"({"token":null})") << tokenB << "old"
                                    << "old" << 1;
        QTest::newRow("token missing") << Answer::json(R"({"access":"x"})") << tokenB << "old"
                                       << "old" << 1;
        // A number is not turned into the text "12345"; the token must be a JSON string.
        QTest::newRow("token a number") << Answer::json(R"({"token":12345})") << tokenB << "old"
                                        << "old" << 1;
        QTest::newRow("token an object") << Answer::json(R"({"token":{"v":"x"}})") << tokenB << ""
                                         << "" << 1;
        QTest::newRow("body not JSON") << Answer::json("<html>ok</html>") << tokenB << "old"
                                       << "old" << 1;
        // The word appears in the body, but as an array element. The lookup needs an object with
        // that key.
        QTest::newRow("body a JSON array") << Answer::json(R"(["token"])") << tokenB << "old"
                                           << "old" << 1;
        QTest::newRow("body empty") << Answer::code(200) << tokenB << "old"
                                    << "old" << 1;
    }
    void login()
    {
        QFETCH(Answer, first);
        QFETCH(Answer, second);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QFETCH(int, requests);
        startServer();
        m_server->setAnswer(kDeviceLogin, first);
        m_server->setAnswer(kDevLogin, second);
        if (!stored.isEmpty())
            storeToken(stored);

        // Capturing starts before the login, so that lines logged during it are included in the
        // search at the end.
        LogCapture log;
        const auto token = ensure(true);
        // A missing token is nullopt, not an empty string; the empty column only stands for it in
        // the table.
        QCOMPARE(token, expected.isEmpty() ? std::nullopt : std::optional<QString>(expected));
        // Store and result must agree: a failed login with nothing stored must not leave even an
        // empty entry behind.
        QCOMPARE(m_secure->values.contains("auth_token"), !expected.isEmpty());
        if (!expected.isEmpty())
            QCOMPARE(m_secure->values.value("auth_token"), expected);
        QCOMPARE(m_server->requests().size(), requests);
        QCOMPARE(m_server->requests().at(0).pathOnly(), kDeviceLogin);
        if (requests > 1)
            QCOMPARE(m_server->requests().at(1).pathOnly(), kDevLogin);
        // token-A and token-B share this prefix, so one search shows that neither value reached
        // the log.
        QVERIFY(!log.all().contains(QLatin1String("token-")));
    }

    void loginRequestAsSent_data()
    {
        QTest::addColumn<FakeServer::Mode>("mode");
        QTest::newRow("http") << FakeServer::Mode::Http;
        QTest::newRow("https") << FakeServer::Mode::Https;
    }
    void loginRequestAsSent()
    {
        QFETCH(FakeServer::Mode, mode);
        startServer(mode);
        // Refusing the first path makes the login use both, so the loop below checks the request
        // sent to each.
        m_server->setAnswer(kDeviceLogin, Answer::code(404));
        m_server->setAnswer(kDevLogin, Answer::json(R"({"token":"t"})"));
        storeToken("old-token");
        QCOMPARE(ensure(true), std::optional<QString>("t"));
        QCOMPARE(m_server->requests().size(), 2);
        for (const auto &r : m_server->requests()) {
            QCOMPARE(r.method, QByteArray("POST"));
            QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
            // The login carries no bearer, even when a token is stored.
            QVERIFY(!r.hasHeader("Authorization"));
            // Compared as bytes, so the key order and the lack of spaces count. Building the body
            // from a QJsonObject would sort deviceId before userId and fail here.
            QCOMPARE(r.body, ("{\"userId\":\"" + kDeviceId + "\",\"deviceId\":\"" + kDeviceId + "\"}").toUtf8());
        }
    }

    // Base URL and path are joined as they stand, nothing added or removed.
    void urlByPlainConcatenation()
    {
        startServer();
        // The answer exists only under the prefixed path, so dropping the prefix would yield no
        // token.
        m_server->setAnswer("/prefix" + kDeviceLogin, Answer::json(R"({"token":"p"})"));
        const QString base = m_server->baseUrl() + QStringLiteral("/prefix");
        // No token is stored in this test, so a login happens even without force.
        QCOMPARE(QCoro::waitFor(AccessService::_ensureToken(base, false)), std::optional<QString>("p"));
        QCOMPARE(m_server->requests().at(0).path, "/prefix" + kDeviceLogin);
    }

    void loginCreatesDeviceIdWhenNone()
    {
        startServer();
        // Removes the id that init() put in, leaving a store as on a first run.
        m_secure->values.clear();
        m_server->setAnswer(kDeviceLogin, Answer::json(R"({"token":"t"})"));
        QCOMPARE(ensure(false), std::optional<QString>("t"));
        const QString id = m_secure->values.value("device_id");
        // 32 hex digits and 4 hyphens.
        QCOMPARE(id.size(), 36);
        // The id sent must be the id saved. If they differed, the next login would present this
        // device under another id.
        const QJsonObject body = QJsonDocument::fromJson(m_server->requests().at(0).body).object();
        QCOMPARE(body.value("userId").toString(), id);
        QCOMPARE(body.value("deviceId").toString(), id);
    }

    void failedTokenWriteKeepsStored()
    {
        startServer();
        m_server->setAnswer(kDeviceLogin, Answer::json(R"({"token":"new"})"));
        storeToken("old");
        // The login itself succeeds with "new", but the token cannot be saved. The caller gets
        // "old", so what is used now matches what a later start will find.
        m_secure->failWrites = true;
        QCOMPARE(ensure(true), std::optional<QString>("old"));
        QCOMPARE(m_secure->values.value("auth_token"), QStringLiteral("old"));
    }

    void refreshSessionForcesLogin()
    {
        startServer();
        m_server->setAnswer(kDeviceLogin, Answer::json(R"({"token":"fresh"})"));
        storeToken("old");
        // refreshSession() takes the address from the preference and hands back no token, so its
        // effect is read from the server and the store. With "old" stored, a login without force
        // would have sent no request.
        QCoro::waitFor(AccessService::refreshSession());
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_secure->values.value("auth_token"), QStringLiteral("fresh"));
    }

    // The session owner says when a token from the address in use is held:
    // after its login, and no longer once the reader points it elsewhere.
    void sessionSaysWhenSignedIn()
    {
        startServer();
        m_server->setAnswer(kDeviceLogin, Answer::json(R"({"token":"fresh"})"));
        // Created while the store holds no token, hence signed out at first.
        Session session(m_ctx);
        QSignalSpy changed(&session, &Session::signedInChanged);
        QVERIFY(!session.signedIn());
        QCoro::waitFor(session.refresh());
        QVERIFY(session.signedIn());
        // One signal for one change of state, from signed out to signed in; moving the address
        // away below adds the second.
        QCOMPARE(changed.size(), 1);
        QVERIFY(m_ctx->prefs->setString("api_base_url", QStringLiteral("https://elsewhere.example")));
        // The session learns of the new address through the event loop, which QTRY_VERIFY keeps
        // running until the state changes or its time runs out.
        QTRY_VERIFY(!session.signedIn());
        QCOMPARE(changed.size(), 2);
        QVERIFY(m_ctx->prefs->setString("api_base_url", m_server->baseUrl()));
        QTRY_VERIFY(session.signedIn());
        // The token and its address stayed in the store while the preference pointed elsewhere, so
        // returning makes the pair match again without a login.
        QCOMPARE(m_server->requests().size(), 1); // coming back asks nothing
    }

    void refreshSessionOfflineDoesNothing()
    {
        startServer();
        // Replaces the address written by startServer(). The server keeps running, so zero
        // requests mean that none was attempted, not that none got through.
        QVERIFY(m_ctx->prefs->setString("api_base_url", QString()));
        QCoro::waitFor(AccessService::refreshSession());
        QCOMPARE(m_server->requests().size(), 0);
        QVERIFY(!m_secure->values.contains("auth_token"));
    }

    // A token ends up in a header line: anything that could end the line or
    // start another one is refused, as is a token too long for a header.
    void tokenMustBeAPlainHeaderValue_data()
    {
        QTest::addColumn<QByteArray>("token"); // as it stands in the JSON answer
        QTest::addColumn<bool>("accepted");
        // The raw string keeps the backslashes, so the server sends JSON escapes and the line
        // break appears only once the client has decoded the answer. The check therefore has to
        // look at the decoded text.
        QTest::newRow("CR LF and a header") << QByteArray(R"(abc\r\nX-Injected: yes)") << false;
        QTest::newRow("LF") << QByteArray(R"(abc\ndef)") << false;
        QTest::newRow("space") << QByteArray("abc def") << false;
        QTest::newRow("tab") << QByteArray(R"(abc\tdef)") << false;
        QTest::newRow("NUL") << QByteArray(R"(abc\u0000def)") << false;
        QTest::newRow("non-ASCII") << QByteArray(R"(t\u00e9st)") << false;
        // 5120 characters, over the limit of 4096; the row with exactly 4096 shows that the limit
        // itself is still allowed.
        QTest::newRow("5 KB") << QByteArray(5 * 1024, 'a') << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("4 KB exactly") << QByteArray(4096, 'a') << true;
        QTest::newRow("usual characters") << QByteArray("eyJhbGciOi.J9-_~+/=") << true;
    }
    void tokenMustBeAPlainHeaderValue()
    {
        QFETCH(QByteArray, token);
        QFETCH(bool, accepted);
        startServer();
        m_server->setAnswer(kDeviceLogin, Answer::json("{\"token\":\"" + token + "\"}"));
        storeToken("old");
        // Decodes the escapes as a JSON reader does. The array around the token gives
        // QJsonDocument a complete document to parse.
        const QString decoded = QJsonDocument::fromJson("[\"" + token + "\"]").array().at(0).toString();
        // A row with a broken escape would decode to an empty string and seem to be refused for
        // the wrong reason. The embedded NUL passes this test, since a QString can hold one.
        QVERIFY(!decoded.isEmpty() || token.isEmpty()); // the answer itself is valid JSON
        QCOMPARE(ensure(true), std::optional<QString>(accepted ? decoded : QStringLiteral("old")));
        QCOMPARE(m_secure->values.value("auth_token"), accepted ? decoded : QStringLiteral("old"));

        // Nor is a bad token already stored ever sent.
        if (!accepted) {
            // Only the token is replaced. Its recorded address still matches the server, so a
            // refusal can come only from the token's content. With both logins failing there is no
            // other source, and the result is nothing.
            m_secure->values.insert("auth_token", decoded);
            m_server->setAnswer(kDeviceLogin, Answer::code(500));
            m_server->setAnswer(kDevLogin, Answer::code(500));
            QCOMPARE(ensure(false), std::nullopt);
        }
    }

    // A token goes back only to the address that issued it; a new address
    // (set by the reader or moved by the server) means a new login there.
    void tokenStaysWithItsAddress()
    {
        FakeServer other;
        QVERIFY(other.start());
        other.setAnswer(kDeviceLogin, Answer::json(R"({"token":"token-B"})"));
        startServer();
        m_server->setAnswer(kDeviceLogin, Answer::json(R"({"token":"token-A"})"));
        QCOMPARE(ensure(true), std::optional<QString>("token-A"));

        // Called without force while token-A is stored: the address differs, so the token does not
        // count and a login at the other server follows.
        QCOMPARE(QCoro::waitFor(AccessService::_ensureToken(other.baseUrl(), false)),
                 std::optional<QString>("token-B"));
        QCOMPARE(other.requestsTo(kDeviceLogin).size(), 1);
        // The address must change together with the token, or token-B would later pass as one
        // issued by the first server.
        QCOMPARE(m_secure->values.value("auth_token_api_base"), other.baseUrl());

        // Back at the first address: token-B is not sent there; with no login
        // to be had there, there is no token at all.
        m_server->setAnswer(kDeviceLogin, Answer::code(500));
        m_server->setAnswer(kDevLogin, Answer::code(500));
        QCOMPARE(ensure(false), std::nullopt);
        // The store holds one token at a time. The failed login leaves token-B there for its own
        // address even though the caller here gets nothing.
        QCOMPARE(m_secure->values.value("auth_token"), QStringLiteral("token-B"));
    }

    void refreshSessionSurvivesUnreachableServer()
    {
        startServer();
        // Read while the server object still exists; storeToken() then ties "old" to this same
        // address.
        const QString base = m_server->baseUrl();
        m_server.reset(); // nothing listens there any more
        QVERIFY(m_ctx->prefs->setString("api_base_url", base));
        storeToken("old");
        QCoro::waitFor(AccessService::refreshSession());
        // A refused connection is handled like any other failed login: the refresh ends normally
        // and the old token stays for a later try.
        QCOMPARE(m_secure->values.value("auth_token"), QStringLiteral("old"));
    }
};

QTEST_GUILESS_MAIN(TestAccessSession)
#include "tst_access_session.moc"
