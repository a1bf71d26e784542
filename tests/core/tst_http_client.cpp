/*
 * Runs the HTTP client against a scripted server in the same process, over plain HTTP and over
 * TLS. A typical test starts a FakeServer, sets the answer for a path, makes a call and blocks on
 * it with QCoro::waitFor, which keeps the event loop turning. It then checks both ends: the
 * HttpResponse or stream as the caller sees it, and the requests and held connections as the
 * server recorded them. Answers have to be set before the call that is to meet them. Plain calls
 * carry their whole outcome in one result, while streams are drained through a small coroutine
 * that gathers theirs.
 */
#include "fake_server.h"
#include "platform/http_client.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <memory>

using pw::HttpClient;
using pw::HttpResponse;
using pw::HttpStream;
using pw::test::FakeServer;
using Answer = FakeServer::Answer;

// QFETCH and addColumn carry the mode through Qt's meta-type system, which needs this declaration
// at global scope, ahead of the first use.
Q_DECLARE_METATYPE(FakeServer::Mode)

namespace {

// A client that trusts the test certificate when the server speaks HTTPS.
std::unique_ptr<HttpClient> clientFor(const FakeServer &server)
{
    auto client = std::make_unique<HttpClient>();
    // For plain HTTP the client keeps its default TLS configuration, so those rows also cover a
    // client that was never configured.
    if (server.mode() == FakeServer::Mode::Https)
        client->setSslConfiguration(FakeServer::clientSslConfiguration());
    return client;
}

// What one stream gave from start to end. The defaults describe a stream that never began; a
// length of -1 also stands for a response that announced none.
struct StreamResult
{
    bool started = false;
    int status = 0;
    qint64 length = -1;
    QList<QByteArray> chunks;
    QString error;
};

// Takes a bare pointer and suspends while using it, so the caller must keep the stream alive until
// the task is done. The tests do so by holding the owning pointer across waitFor.
QCoro::Task<StreamResult> readStream(HttpStream *stream)
{
    StreamResult r;
    r.started = co_await stream->start();
    r.status = stream->status();
    r.length = stream->contentLength();
    if (r.started) {
        // An empty optional ends the loop both at a complete body and at a broken one. Only
        // error(), read after the loop, tells the two apart. A stream that failed to start is not
        // asked for chunks.
        while (auto chunk = co_await stream->nextChunk())
            r.chunks.append(*chunk);
    }
    r.error = stream->error();
    co_return r;
}

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT
  private:
    // Stands outside the private slots because Qt Test would run it as a test there.
    static void addModes()
    {
        QTest::addColumn<FakeServer::Mode>("mode");
        QTest::newRow("http") << FakeServer::Mode::Http;
        QTest::newRow("https") << FakeServer::Mode::Https;
    }

  private Q_SLOTS:
    void getAndPostRoundTrip_data() { addModes(); }
    void getAndPostRoundTrip()
    {
        QFETCH(FakeServer::Mode, mode);
        FakeServer server(mode);
        QVERIFY(server.start());
        // Scripted without a query, yet it also answers the GET below, which has one: the server
        // falls back to the bare path when no exact entry matches.
        server.setAnswer("/api/v1/thing", Answer::json(R"({"ok":true})"));
        auto client = clientFor(server);

        // The escaped colons (%3A) must reach the server as written; the path comparison further
        // down fails if the client decodes or re-encodes them.
        const HttpResponse got = QCoro::waitFor(client->get(server.url("/api/v1/thing?since=2024-01-01T00%3A00%3A00Z"),
                                                            {{"Authorization", "Bearer abc"}}, 5000));
        QVERIFY2(got.transportOk(), qPrintable(got.error));
        QCOMPARE(got.status, 200);
        QVERIFY(got.isOk200());
        QCOMPARE(got.body, QByteArray(R"({"ok":true})"));
        QCOMPARE(got.header("content-type"), QByteArray("application/json"));

        const QByteArray body = R"({"stage":"stage_03","section":"3.2"})";
        const HttpResponse posted =
            QCoro::waitFor(client->postJson(server.url("/api/v1/thing"), body, {{"X-Extra", "1"}}, 5000));
        QVERIFY(posted.isOk200());

        // Guards the indexing below: a failed QCOMPARE returns from the test, so at(0) and at(1)
        // are reached only with two requests recorded. Their order is that of the calls, as the
        // first was waited for before the second began.
        QCOMPARE(server.requests().size(), 2);
        const auto &g = server.requests().at(0);
        QCOMPARE(g.method, QByteArray("GET"));
        QCOMPARE(g.path, QStringLiteral("/api/v1/thing?since=2024-01-01T00%3A00%3A00Z"));
        QCOMPARE(g.header("Authorization"), QByteArray("Bearer abc"));
        QVERIFY(g.body.isEmpty());
        const auto &p = server.requests().at(1);
        QCOMPARE(p.method, QByteArray("POST"));
        QCOMPARE(p.path, QStringLiteral("/api/v1/thing"));
        // The caller passed only X-Extra, so this header comes from postJson itself; extra headers
        // add to it and do not replace it.
        QCOMPARE(p.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(p.header("X-Extra"), QByteArray("1"));
        QCOMPARE(p.body, body);
    }

    // Any status is an answer, not a transport error; only 200 is "ok".
    void statusesAreAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("201") << 201 << QByteArray("{}");
        // Has no body because HTTP allows none with a 204.
        QTest::newRow("204") << 204 << QByteArray();
        QTest::newRow("401") << 401 << QByteArray("no");
        QTest::newRow("404") << 404 << QByteArray("missing");
        QTest::newRow("500") << 500 << QByteArray("boom");
        QTest::newRow("503") << 503 << QByteArray();
    }
    void statusesAreAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        FakeServer server;
        QVERIFY(server.start());
        server.setAnswer("/x", Answer::code(status, body));
        HttpClient client;
        // GET and POST must treat a status alike. One scripted answer serves both rounds, since
        // the server repeats the last answer of a path.
        for (bool post : {false, true}) {
            const HttpResponse r = QCoro::waitFor(post ? client.postJson(server.url("/x"), "{}", {}, 5000)
                                                       : client.get(server.url("/x"), {}, 5000));
            QVERIFY2(r.transportOk(), qPrintable(r.error));
            QCOMPARE(r.status, status);
            QCOMPARE(r.body, body);
            QVERIFY(!r.isOk200());
        }
    }

    void unscriptedPathIs404()
    {
        FakeServer server;
        QVERIFY(server.start());
        HttpClient client;
        const HttpResponse r = QCoro::waitFor(client.get(server.url("/nothing/here"), {}, 5000));
        QCOMPARE(r.status, 404);
        QVERIFY(r.transportOk());
    }

    // The time-out covers the whole call: a server that never answers, one
    // that answers too late, and one that sends headers but stalls the body.
    void timeOutAbortsTheCall_data()
    {
        QTest::addColumn<FakeServer::Mode>("mode");
        QTest::addColumn<int>("answerKind"); // 0 never, 1 late, 2 stalled body
        for (auto [name, mode] :
             {std::pair{"http", FakeServer::Mode::Http}, std::pair{"https", FakeServer::Mode::Https}}) {
            // The temporary string behind qPrintable lives only to the end of this statement,
            // which is enough because newRow copies the name.
            QTest::newRow(qPrintable(QStringLiteral("%1 never answers").arg(name))) << mode << 0;
            QTest::newRow(qPrintable(QStringLiteral("%1 answers late").arg(name))) << mode << 1;
            QTest::newRow(qPrintable(QStringLiteral("%1 stalls the body").arg(name))) << mode << 2;
        }
    }
    void timeOutAbortsTheCall()
    {
        QFETCH(FakeServer::Mode, mode);
        QFETCH(int, answerKind);
        FakeServer server(mode);
        QVERIFY(server.start());
        Answer a;
        if (answerKind == 0) {
            a = Answer::noAnswer();
        } else if (answerKind == 1) {
            // A minute against the call's 300 ms: the elapsed-time check at 30 s lies far from
            // both, so a slow machine does not blur which of them ended the call.
            a = Answer::delayed(60000, Answer::json(R"({"token":"late"})"));
        } else {
            // Headers and a first piece arrive well before the limit, then nothing more. A
            // time-out that stopped counting at the response's start, as a stream's does, would
            // hang here.
            a = Answer::streamed({"first part "}, 0);
            a.stallAfterChunks = true;
            a.announceLength = false;
        }
        server.setAnswer("/slow", a);
        auto client = clientFor(server);

        QElapsedTimer t;
        t.start();
        const HttpResponse r = QCoro::waitFor(client->postJson(server.url("/slow"), "{}", {}, 300));
        // A time-out is a kind of transport error: both flags must be set, so that callers who
        // look only at transportOk() still see the failure.
        QVERIFY(!r.transportOk());
        QVERIFY(r.timedOut);
        QVERIFY(!r.isOk200());
        // Far below the late answer's minute, however busy the machine.
        QVERIFY2(t.elapsed() < 30000, "the call must end at its time-out, not at the server's answer");
        // Exactly one request also shows that the timed-out POST was not sent again. The held
        // count below is polled, because the server learns of the closed connection only as events
        // are processed.
        QCOMPARE(server.requests().size(), 1);
        // The request was aborted: the server sees the connection go.
        QTRY_COMPARE(server.heldCount(), 0);
    }

    void answerWithinTimeOut()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.setAnswer("/slowish", Answer::delayed(150, Answer::json(R"({"a":1})")));
        HttpClient client;
        const HttpResponse r = QCoro::waitFor(client.get(server.url("/slowish"), {}, 5000));
        QVERIFY(r.isOk200());
        QCOMPARE(r.body, QByteArray(R"({"a":1})"));
    }

    void connectionRefusedIsTransportError()
    {
        quint16 port = 0;
        {
            // Borrows a port that was just in use; the server is destroyed at the end of the
            // block, so nothing of this test listens there when the call is made.
            FakeServer gone;
            QVERIFY(gone.start());
            port = gone.port();
        }
        HttpClient client;
        const HttpResponse r =
            QCoro::waitFor(client.get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)), {}, 5000));
        QVERIFY(!r.transportOk());
        // A refusal has to be told apart from a time-out, and status 0 says that no response
        // arrived at all.
        QVERIFY(!r.timedOut);
        QCOMPARE(r.status, 0);
    }

    void invalidUrlIsTransportError()
    {
        HttpClient client;
        // The text has no scheme and no host, so there is nothing to connect to. The failure must
        // come back as a result like any other.
        const HttpResponse r = QCoro::waitFor(client.postJson(QUrl(QStringLiteral("not a url/api")), "{}", {}, 5000));
        QVERIFY(!r.transportOk());
        QCOMPARE(r.status, 0);
    }

    // The certificate is checked, and a change of TLS configuration takes
    // effect on the very next request (no reuse of an already trusted connection).
    void tlsTrustFollowsConfiguration()
    {
        FakeServer server(FakeServer::Mode::Https);
        QVERIFY(server.start());
        server.setAnswer("/t", Answer::json("{}"));
        HttpClient client; // default configuration: the test authority is unknown

        HttpResponse r = QCoro::waitFor(client.get(server.url("/t"), {}, 5000));
        QVERIFY(!r.transportOk());
        QCOMPARE(r.status, 0);
        // The handshake failed before any HTTP was sent, so the server recorded nothing. This
        // makes the later count of 1 mean the one trusted call.
        QCOMPARE(server.requests().size(), 0);

        client.setSslConfiguration(FakeServer::clientSslConfiguration());
        r = QCoro::waitFor(client.get(server.url("/t"), {}, 5000));
        QVERIFY2(r.isOk200(), qPrintable(r.error));

        client.setSslConfiguration(QSslConfiguration::defaultConfiguration());
        r = QCoro::waitFor(client.get(server.url("/t"), {}, 5000));
        QVERIFY(!r.transportOk());
        // Still 1: the third call was turned down before its request went out, although the second
        // had just succeeded with the same server.
        QCOMPARE(server.requests().size(), 1);

        // "localhost" is in the certificate as well.
        client.setSslConfiguration(FakeServer::clientSslConfiguration());
        r = QCoro::waitFor(client.get(QUrl(QStringLiteral("https://localhost:%1/t").arg(server.port())), {}, 5000));
        QVERIFY2(r.isOk200(), qPrintable(r.error));
    }

    // A request still running when the TLS configuration changes finishes normally.
    void configurationChangeKeepsRunningRequests()
    {
        FakeServer server(FakeServer::Mode::Https);
        QVERIFY(server.start());
        server.setAnswer("/later", Answer::delayed(300, Answer::json(R"({"v":2})")));
        HttpClient client;
        client.setSslConfiguration(FakeServer::clientSslConfiguration());
        auto task = client.get(server.url("/later"), {}, 5000);
        // Waits until the server holds the request, so that the change below falls within the 300
        // ms before the answer. The request goes out before anyone waits on the task, because a
        // QCoro task starts running when it is created.
        QTRY_COMPARE(server.requests().size(), 1);
        client.setSslConfiguration(FakeServer::clientSslConfiguration());
        const HttpResponse r = QCoro::waitFor(task);
        QVERIFY2(r.isOk200(), qPrintable(r.error));
        QCOMPARE(r.body, QByteArray(R"({"v":2})"));
    }

    // A client that goes away mid-call ends the call with an error instead of
    // leaving the caller waiting forever.
    void clientDestroyedMidCall()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.setAnswer("/never", Answer::noAnswer());
        auto client = std::make_unique<HttpClient>();
        // No time limit is set, so the end of the call must come from the client's destruction and
        // not from a timer.
        auto task = client->get(server.url("/never"), {}, 0);
        QTRY_COMPARE(server.requests().size(), 1);
        // The task outlives the client here; it must still finish, with an error, after its client
        // is gone.
        client.reset();
        const HttpResponse r = QCoro::waitFor(task);
        QVERIFY(!r.transportOk());
    }

    void streamedBody_data()
    {
        QTest::addColumn<FakeServer::Mode>("mode");
        QTest::addColumn<bool>("announce");
        QTest::newRow("http, length announced") << FakeServer::Mode::Http << true;
        QTest::newRow("http, chunked") << FakeServer::Mode::Http << false;
        QTest::newRow("https, length announced") << FakeServer::Mode::Https << true;
        QTest::newRow("https, chunked") << FakeServer::Mode::Https << false;
    }
    void streamedBody()
    {
        QFETCH(FakeServer::Mode, mode);
        QFETCH(bool, announce);
        FakeServer server(mode);
        QVERIFY(server.start());
        // The sizes add up to 70000 + 6 + 5000 = 75006, the length expected below when it is
        // announced.
        const QList<QByteArray> parts = {QByteArray(70000, 'a'), QByteArray("middle"), QByteArray(5000, 'z')};
        server.setAnswer("/pkg.zip", Answer::streamed(parts, 50, announce));
        auto client = clientFor(server);

        auto stream = client->openStream(server.url("/pkg.zip"), {{"Accept", "*/*"}}, 5000);
        const StreamResult r = QCoro::waitFor(readStream(stream.get()));
        QVERIFY2(r.started, qPrintable(r.error));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.length, announce ? qint64(75006) : qint64(-1));
        QVERIFY(r.error.isEmpty());
        // The 50 ms gaps keep the parts from merging, but the large one may arrive in several
        // pieces. Hence a lower bound here, and a comparison of the joined bytes rather than of
        // single chunks.
        QVERIFY(r.chunks.size() >= 3); // the pieces arrive as they are sent
        QCOMPARE(r.chunks.join(), parts.join());
        QCOMPARE(server.requests().at(0).header("Accept"), QByteArray("*/*"));
    }

    void streamStatusIsReported()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.setAnswer("/gone.zip", Answer::code(404, "not here"));
        HttpClient client;
        auto stream = client.openStream(server.url("/gone.zip"), {}, 5000);
        const StreamResult r = QCoro::waitFor(readStream(stream.get()));
        // A 404 still counts as started, and its body ("not here", 8 bytes) can be read like any
        // other. Callers must check the status before they take the bytes for the file.
        QVERIFY(r.started);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.length, qint64(8));
        QCOMPARE(r.chunks.join(), QByteArray("not here"));
    }

    // The stream's time-out ends at the response's start; once it has begun,
    // a slow body is waited for.
    void streamStartTimeOut()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.setAnswer("/never.zip", Answer::noAnswer());
        // Two gaps of 250 ms make the body last about 500 ms, longer than the 300 ms limit given
        // to the stream below. It can be complete only if the limit no longer applies after the
        // start.
        Answer slowBody = Answer::streamed({"a", "b", "c"}, 250);
        server.setAnswer("/slow.zip", slowBody);
        HttpClient client;

        auto never = client.openStream(server.url("/never.zip"), {}, 300);
        const StreamResult n = QCoro::waitFor(readStream(never.get()));
        QVERIFY(!n.started);
        QVERIFY(never->timedOut());
        QVERIFY(!n.error.isEmpty());
        QTRY_COMPARE(server.heldCount(), 0);

        auto slow = client.openStream(server.url("/slow.zip"), {}, 300);
        const StreamResult s = QCoro::waitFor(readStream(slow.get()));
        QVERIFY2(s.started, qPrintable(s.error));
        QCOMPARE(s.chunks.join(), QByteArray("abc"));
    }

    void streamAbortAndConnectionLoss()
    {
        FakeServer server;
        QVERIFY(server.start());
        Answer stalled = Answer::streamed({"part"}, 0);
        stalled.stallAfterChunks = true;
        server.setAnswer("/stalled.zip", stalled);
        HttpClient client;

        auto stream = client.openStream(server.url("/stalled.zip"), {}, 5000);
        QVERIFY(QCoro::waitFor(stream->start()));
        QCOMPARE(QCoro::waitFor(stream->nextChunk()), std::optional<QByteArray>("part"));
        // Begins the read before the abort, so that a reader already waiting is what gets woken.
        // It receives an empty optional, and the non-empty error marks the end as not a normal
        // one.
        auto pending = stream->nextChunk();
        // With the stream as context object, Qt drops the timer if the stream is destroyed first.
        QTimer::singleShot(100, stream.get(), [&] { stream->abort(); });
        QCOMPARE(QCoro::waitFor(pending), std::optional<QByteArray>());
        QVERIFY(!stream->error().isEmpty());
        QTRY_COMPARE(server.heldCount(), 0);

        // The server dies mid-body: the stream ends with an error, not as
        // complete. (Only with an announced length: Qt 6.4 may end a chunked
        // body cut between chunks without an error.)
        {
            const bool announce = true;
            // Held by pointer so that the server can be destroyed while the client is in the
            // middle of the body.
            auto dying = std::make_unique<FakeServer>();
            QVERIFY(dying->start());
            Answer cutAnswer = stalled;
            cutAnswer.announceLength = announce;
            dying->setAnswer("/cut.zip", cutAnswer);
            auto cut = client.openStream(dying->url("/cut.zip"), {}, 5000);
            QVERIFY(QCoro::waitFor(cut->start()));
            QCOMPARE(QCoro::waitFor(cut->nextChunk()), std::optional<QByteArray>("part"));
            auto rest = cut->nextChunk();
            // Goes off while waitFor below runs the event loop, with the read already pending and
            // the captured pointer still in scope.
            QTimer::singleShot(50, this, [&] { dying.reset(); });
            QCOMPARE(QCoro::waitFor(rest), std::optional<QByteArray>());
            QVERIFY(!cut->error().isEmpty());
        }
    }

    // The same for a plain call: a body shorter than announced is a transport error.
    void cutOffBodyIsTransportError()
    {
        const bool announce = true;
        auto server = std::make_unique<FakeServer>();
        QVERIFY(server->start());
        Answer a = Answer::streamed({R"({"token":)"}, 0, announce);
        a.stallAfterChunks = true;
        server->setAnswer("/cut", a);
        HttpClient client;
        auto task = client.get(server->url("/cut"), {}, 5000);
        QTRY_COMPARE(server->requests().size(), 1);
        // The recorded request does not yet mean that the response has begun. The extra 50 ms let
        // the headers and the first bytes through, so that the cut falls inside the body.
        QTest::qWait(50);
        server.reset();
        const HttpResponse r = QCoro::waitFor(task);
        QVERIFY(!r.transportOk());
        QVERIFY(!r.isOk200());
        QVERIFY(!r.timedOut);
    }

    // Pins down the server's own rules, which the other tests lean on. Answers to a path are used
    // in order and the last one repeats: four calls on three answers give 500, 404, 200, 200.
    void fakeServerScriptsInTurn()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.setAnswers("/seq", {Answer::code(500), Answer::code(404), Answer::json("{}")});
        // An entry with a query wins over the bare path: x=1 gets 201, while x=2 has no entry of
        // its own and gets 202 from "/q".
        server.setAnswer("/q?x=1", Answer::code(201));
        server.setAnswer("/q", Answer::code(202));
        HttpClient client;
        QList<int> seen;
        for (int i = 0; i < 4; ++i)
            seen.append(QCoro::waitFor(client.get(server.url("/seq"), {}, 5000)).status);
        QCOMPARE(seen, (QList<int>{500, 404, 200, 200}));
        QCOMPARE(QCoro::waitFor(client.get(server.url("/q?x=1"), {}, 5000)).status, 201);
        QCOMPARE(QCoro::waitFor(client.get(server.url("/q?x=2"), {}, 5000)).status, 202);
        // requestsTo() leaves the query out of the match, so both calls count.
        QCOMPARE(server.requestsTo("/q").size(), 2);
    }
};

// Creates a QCoreApplication, which gives the event loop without needing a display. The moc
// include below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
