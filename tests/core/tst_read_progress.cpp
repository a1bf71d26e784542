/*
 * Drives AccessService through whole read marks: a mark is written to the "read_map" preference,
 * then reported to a fake HTTP server. init() builds a context with a fixed clock and installs it,
 * since the service calls are static and work on whichever context is installed. Tests that want
 * network traffic call startServer() next, which puts the server's address into the preferences.
 * The helper mark() waits for the stored mark and for the report after it; tests about the time
 * between the two call markRead directly. cleanup() drops the server and waits until no report is
 * pending.
 */
#include "fake_server.h"
#include "protocol/api.h"
#include "log_capture.h"
#include "platform/app_context.h"
#include "progress/access_service.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;
using pw::test::FakeServer;
using pw::test::LogCapture;
using Answer = FakeServer::Answer;

// Lets an Answer travel inside a QVariant, which addColumn and QFETCH need for the rows of
// reportFailuresKeepTheMark. The macro has to stand outside every namespace and before the first
// such use.
Q_DECLARE_METATYPE(FakeServer::Answer)

namespace {

// Taken from the API header, so the answers set on the server and the expected paths follow that
// constant.
const QString kReport = QLatin1String(pw::api::kContentReadPath);
// Start of the test clock. The expected JSON texts below spell the number out, so changing it here
// means changing them too: kT0 + 7000 appears there as 1718000007000.
const qint64 kT0 = 1718000000000;

// Keeps the order of the entries, because the tests compare it as well as the keys themselves.
QStringList keysOf(const ReadMap &m)
{
    QStringList out;
    for (const auto &e : m.entries())
        out.append(e.key);
    return out;
}

} // namespace

class TestReadProgress : public QObject
{
    Q_OBJECT
  private:
    // Made anew by init() for every test function and every data row, so preferences do not carry
    // over.
    std::shared_ptr<AppContext> m_ctx;
    // The same object as the context's clock, seen as its test type: moving it moves the time the
    // service stamps on marks.
    std::shared_ptr<TestClock> m_clock;
    std::shared_ptr<MemorySecureStore> m_secure;
    // Null until startServer(). Resetting it in mid-test is how a test takes the server away.
    std::unique_ptr<FakeServer> m_server;

    // To be called after init(), whose empty address it replaces. A QVERIFY that fails in a helper
    // leaves the helper alone: the test is marked as failed, but its next lines still run.
    void startServer()
    {
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->start());
        QVERIFY(m_ctx->prefs->setString("api_base_url", m_server->baseUrl()));
    }
    // The "<absent>" text keeps a missing key apart from a stored empty string in failure messages
    // and comparisons.
    QString stored() const { return m_ctx->prefs->getString("read_map").value_or(QStringLiteral("<absent>")); }
    // Writes to the installed context, which need not be m_ctx; survivesRestart depends on that.
    // It expects the mark to be stored, so it does not suit a test where storing fails.
    void mark(const QString &stage, const QString &section)
    {
        QVERIFY(QCoro::waitFor(AccessService::markRead(stage, section)));
        // The report runs on after markRead; these checks look at it once it is done.
        QTRY_COMPARE_WITH_TIMEOUT(AccessService::pendingReports(), 0, 10000);
    }

  private Q_SLOTS:
    void init()
    {
        m_ctx = AppContext::makeLocal();
        // static_pointer_cast checks nothing at run time, so makeLocal must go on supplying a
        // TestClock here and a MemorySecureStore below.
        m_clock = std::static_pointer_cast<TestClock>(m_ctx->clock);
        m_clock->setNowMs(kT0);
        m_secure = std::static_pointer_cast<MemorySecureStore>(m_ctx->secure);
        m_secure->values.insert("device_id", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");
        // Short limits keep the tests with a silent server quick, well within the 10 seconds that
        // mark() waits.
        m_ctx->httpSettings.deviceLoginMs = 300;
        m_ctx->httpSettings.sectionReportMs = 300;
        QVERIFY(m_ctx->prefs->setString("api_base_url", QString())); // offline unless a test starts a server
        // Installed last, when the clock, the limits and the address are already set.
        AppContext::install(m_ctx);
    }
    void cleanup()
    {
        // The server goes first, so that a report still waiting on it fails at once instead of
        // using up its time limit.
        m_server.reset();
        // No test's report may run into the next one.
        QTRY_COMPARE_WITH_TIMEOUT(AccessService::pendingReports(), 0, 15000);
    }

    void nothingStored()
    {
        QVERIFY(m_ctx->prefs->remove("read_map"));
        QVERIFY(QCoro::waitFor(AccessService::_readMap()).isEmpty());
        QVERIFY(QCoro::waitFor(AccessService::readEverSections("stage_01")).isEmpty());
        QVERIFY(!QCoro::waitFor(AccessService::_wasReadEver("stage_01", "1.1")));
        QVERIFY(QCoro::waitFor(AccessService::localSnapshot()).readMap.isEmpty());
        // The whole map is compared, so an additional key in the weekly progress would fail here
        // too.
        QCOMPARE(QCoro::waitFor(AccessService::getWeeklyProgress()), (QVariantMap{{"readCount", 0}}));
    }

    // The stored text: compact, first-added order, a re-mark keeps its place.
    void storedForm()
    {
        mark("stage_03", "3.2");
        QCOMPARE(stored(), QStringLiteral("{\"stage_03.3.2\":1718000000000}"));
        m_clock->advanceMs(1000);
        mark("stage_03", "zhu");
        m_clock->advanceMs(1000);
        mark("stage_01", "1.1");
        m_clock->advanceMs(5000);
        // The clock has moved 1000 + 1000 + 5000 ms by now, so the first key gets kT0 + 7000 and
        // still stands ahead of the two younger ones.
        mark("stage_03", "3.2");
        QCOMPARE(stored(),
                 QStringLiteral(
                     R"({"stage_03.3.2":1718000007000,"stage_03.zhu":1718000001000,"stage_01.1.1":1718000002000})"));
        const ReadMap m = QCoro::waitFor(AccessService::_readMap());
        // Reading must keep the stored order as well. A container that sorts its keys, as
        // QJsonObject does, would put stage_01.1.1 first.
        QCOMPARE(keysOf(m), (QStringList{"stage_03.3.2", "stage_03.zhu", "stage_01.1.1"}));
        QCOMPARE(m.value("stage_03.3.2"), std::optional<qint64>(kT0 + 7000));
        QVERIFY(QCoro::waitFor(AccessService::_wasReadEver("stage_03", "zhu")));
        QVERIFY(!QCoro::waitFor(AccessService::_wasReadEver("stage_03", "3.1")));
        QCOMPARE(keysOf(QCoro::waitFor(AccessService::localSnapshot()).readMap), keysOf(m));
    }

    // A quote, a backslash and a line break must be escaped in JSON. Written raw they would make
    // the text unreadable, and an unreadable text loses the whole map, not just this key.
    void keysNeedEscaping()
    {
        mark("stage_\"q\"", "a\\b\n");
        QCOMPARE(stored(), QStringLiteral("{\"stage_\\\"q\\\".a\\\\b\\n\":1718000000000}"));
        QVERIFY(QCoro::waitFor(AccessService::_wasReadEver("stage_\"q\"", "a\\b\n")));
        mark("stage_中", "里");
        QVERIFY(QCoro::waitFor(AccessService::_wasReadEver("stage_中", "里")));
    }

    // Each row gives a stored text, then the expected keys and values as two lists that match by
    // position.
    void decode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<qint64>>("values");
        using L = QList<qint64>;
        QTest::newRow("empty object") << "{}" << QStringList{} << L{};
        QTest::newRow("integers, order kept") << R"({"b":2,"a":1})" << QStringList{"b", "a"} << L{2, 1};
        QTest::newRow("white space") << " { \"a\" : 1 ,\n \"b\":2 } " << QStringList{"a", "b"} << L{1, 2};
        // 2.5 tells dropping from rounding up: it must give 2, not 3.
        QTest::newRow("fraction dropped, not rounded")
            << R"({"a":1718000000000.9,"b":2.5})" << QStringList{"a", "b"} << L{1718000000000, 2};
        // Rounding down would give -2, cutting toward zero gives -1.
        QTest::newRow("negative fraction toward zero") << R"({"a":-1.9})" << QStringList{"a"} << L{-1};
        QTest::newRow("exponent") << R"({"a":1.718e12})" << QStringList{"a"} << L{1718000000000};
        // The third number is 2^64 - 1. It fits an unsigned 64-bit integer, and a plain cast to
        // signed would turn it into -1 instead of the upper limit.
        QTest::newRow("beyond 64 bits held at the limit")
            << R"({"a":1e30,"b":-1e30,"c":18446744073709551615})" << QStringList{"a", "b", "c"}
            << L{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(),
                 std::numeric_limits<qint64>::max()};
        // The second "a" replaces 1 with 3 but does not move behind "b", hence the values 3, 2.
        QTest::newRow("key twice: first place, last value")
            << R"({"a":1,"b":2,"a":3})" << QStringList{"a", "b"} << L{3, 2};
        // Anything else reads as empty, the whole map at once.
        QTest::newRow("one text value") << R"({"a":1,"b":"1718000000000"})" << QStringList{} << L{};
        QTest::newRow("null value") << R"({"a":null})" << QStringList{} << L{};
        QTest::newRow("boolean value") << R"({"a":true})" << QStringList{} << L{};
        QTest::newRow("nested object") << R"({"a":{"b":1}})" << QStringList{} << L{};
        QTest::newRow("array value") << R"({"a":[1]})" << QStringList{} << L{};
        // Valid JSON is not enough: the outermost value has to be an object, here and in the next
        // row.
        QTest::newRow("top-level array") << "[1,2]" << QStringList{} << L{};
        QTest::newRow("top-level number") << "12" << QStringList{} << L{};
        QTest::newRow("not JSON") << "stage_01.1.1" << QStringList{} << L{};
        QTest::newRow("cut short") << R"({"a":1,"b":)" << QStringList{} << L{};
        // A complete object at the start does not count if something other than white space
        // follows it.
        QTest::newRow("trailing garbage") << R"({"a":1}x)" << QStringList{} << L{};
        QTest::newRow("two objects") << R"({"a":1}{"b":2})" << QStringList{} << L{};
        QTest::newRow("empty text") << "" << QStringList{} << L{};
    }
    void decode()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        QFETCH(QList<qint64>, values);
        // Stored directly, past the service's own encoder, which would not produce most of these
        // texts.
        QVERIFY(m_ctx->prefs->setString("read_map", text));
        const ReadMap m = QCoro::waitFor(AccessService::_readMap());
        QCOMPARE(keysOf(m), keys);
        QList<qint64> got;
        for (const auto &e : m.entries())
            got.append(e.ms);
        QCOMPARE(got, values);
    }

    void readEverSections()
    {
        // The names are chosen to begin alike: stage_1 starts stage_10 and stage_11, and stage_03
        // starts stage_031. A prefix match without the full stop would mix their sections.
        for (const auto &[stage, section] : {std::pair{"stage_03", "3.1"},
                                             {"stage_03", "3.2"},
                                             {"stage_03", "zhu"},
                                             {"stage_10", "10.1"},
                                             {"stage_11", "11.2"},
                                             {"stage_1", "1.1"},
                                             {"stage_031", "31.1"}})
            mark(stage, section);
        // Cuts off the closing brace and adds an entry by hand whose section part is empty. The
        // expected set for stage_03 has no empty name in it.
        QVERIFY(m_ctx->prefs->setString("read_map", stored().chopped(1) + QStringLiteral(",\"stage_03.\":5}")));
        QCOMPARE(QCoro::waitFor(AccessService::readEverSections("stage_03")), (QSet<QString>{"3.1", "3.2", "zhu"}));
        QCOMPARE(QCoro::waitFor(AccessService::readEverSections("stage_1")), (QSet<QString>{"1.1"}));
        QCOMPARE(QCoro::waitFor(AccessService::readEverSections("stage_10")), (QSet<QString>{"10.1"}));
        QVERIFY(QCoro::waitFor(AccessService::readEverSections("stage_24")).isEmpty());
    }

    // A history that cannot be read is kept, never overwritten silently.
    void unreadableValueIsKept_data()
    {
        // A QVariant column, because one row stores a number where text belongs.
        QTest::addColumn<QVariant>("bad");
        // The first entry is sound, but the bad second one makes the whole value unreadable, so
        // the entire text has to be kept.
        QTest::newRow("a text value inside")
            << QVariant(QStringLiteral(R"({"stage_01.1.1":1717000000000,"stage_01.1.2":"x"})"));
        QTest::newRow("not JSON") << QVariant(QStringLiteral("{broken"));
        QTest::newRow("not text at all") << QVariant(qint64(42));
    }
    void unreadableValueIsKept()
    {
        QFETCH(QVariant, bad);
        QVERIFY(m_ctx->prefs->setValue("read_map", bad));
        // Readers see an empty map meanwhile.
        QVERIFY(!QCoro::waitFor(AccessService::_wasReadEver("stage_01", "1.1")));

        // Capture starts after the read above, so the count of one line further down covers the
        // marking alone.
        LogCapture log;
        mark("stage_02", "2.1");
        // The new map starts from nothing; the sound entry of the first row is not carried over
        // into it.
        QCOMPARE(stored(), QStringLiteral("{\"stage_02.2.1\":1718000000000}"));
        QStringList kept;
        // Whatever is left besides the two known keys must be the kept copy. If init() ever writes
        // another preference, it has to be excluded here and added to the count of three below.
        for (const auto &k : m_ctx->prefs->keys())
            if (k != "read_map" && k != "api_base_url")
                kept.append(k);
        QCOMPARE(kept.size(), 1);
        // Compared as a QVariant, so the number 42 must come back as a number and not as the text
        // "42".
        QCOMPARE(m_ctx->prefs->value(kept.first()), bad);
        // Not a key the sync would carry.
        for (const char *prefix : {"read_map", "bookmark", "settings"})
            QVERIFY(!kept.first().startsWith(QLatin1String(prefix)));
        QCOMPARE(log.lines().size(), 1);
        // The log line must name the new key, or nobody could find the kept value again.
        QVERIFY(log.lines().first().contains(kept.first()));

        // The next mark has a readable map: nothing more is kept.
        mark("stage_02", "2.2");
        // The three are api_base_url, read_map and the one kept copy from the first mark.
        QCOMPARE(m_ctx->prefs->keys().size(), 3);
        QCOMPARE(log.lines().size(), 1);
    }

    // The clock stands still, so both bad values are set aside at the same millisecond. A key made
    // from the time alone would let the second replace the first.
    void keptValuesDoNotCollide()
    {
        QVERIFY(m_ctx->prefs->setString("read_map", "bad one"));
        mark("stage_01", "1.1");
        QVERIFY(m_ctx->prefs->setString("read_map", "bad two")); // as a sync could, within the same millisecond
        mark("stage_01", "1.2");
        QStringList keptValues;
        for (const auto &k : m_ctx->prefs->keys())
            if (k.startsWith(QLatin1String("kept_")))
                keptValues.append(*m_ctx->prefs->getString(k));
        QCOMPARE(keptValues, (QStringList{"bad one", "bad two"}));
    }

    void offlineSendsNothing()
    {
        startServer();
        QVERIFY(m_ctx->prefs->setString("api_base_url", QString()));
        mark("stage_03", "3.2");
        QVERIFY(QCoro::waitFor(AccessService::_wasReadEver("stage_03", "3.2")));
        // Gives a stray request time to arrive; without the pause the zero below could be read too
        // early to mean anything.
        QTest::qWait(50);
        QCOMPARE(m_server->requests().size(), 0);
    }

    void reportWithStoredToken()
    {
        startServer();
        m_secure->values.insert("auth_token", "tok-123");
        // The token is stored together with the address of the server it belongs to. With both in
        // place no login comes first, so the report is the only request.
        m_secure->values.insert("auth_token_api_base", m_server->baseUrl());
        mark("stage_03", "3.2");
        QCOMPARE(m_server->requests().size(), 1);
        const auto r = m_server->requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, kReport);
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-123"));
        // Compared byte for byte: compact, and with stage ahead of section, which a writer that
        // sorts keys would turn round.
        QCOMPARE(r.body, QByteArray(R"({"stage":"stage_03","section":"3.2"})"));
    }

    void reportAfterLogin()
    {
        startServer();
        // The secure store holds no token in this test, so the report has to wait for this login
        // and then carry the token from its answer.
        m_server->setAnswer("/api/v1/auth/device-login", Answer::json(R"({"token":"fresh"})"));
        mark("stage_05", "zhu");
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(m_server->requests().at(0).pathOnly(), QStringLiteral("/api/v1/auth/device-login"));
        QCOMPARE(m_server->requests().at(1).header("Authorization"), QByteArray("Bearer fresh"));
    }

    // No token to be had: the report goes out without the bearer.
    void reportWithoutToken()
    {
        startServer();
        mark("stage_05", "5.1");
        const auto paths = [&] {
            QStringList p;
            for (const auto &r : m_server->requests())
                p.append(r.pathOnly());
            return p;
        }();
        // The order matters: device login, then dev login when that gave no token, and the report
        // last in spite of both.
        QCOMPARE(paths, (QStringList{"/api/v1/auth/device-login", "/api/v1/auth/dev-login", kReport}));
        QVERIFY(!m_server->requests().last().hasHeader("Authorization"));
        QCOMPARE(m_server->requests().last().body, QByteArray(R"({"stage":"stage_05","section":"5.1"})"));
    }

    // Whatever the server does with the report, the mark stays and markRead ends.
    void reportFailuresKeepTheMark_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("500") << Answer::code(500, "oops");
        QTest::newRow("401") << Answer::code(401);
        // Here the wait ends by the 300 ms limit from init(), not by an answer.
        QTest::newRow("never answers") << Answer::noAnswer();
        QTest::newRow("200") << Answer::json("not even json");
    }
    void reportFailuresKeepTheMark()
    {
        QFETCH(Answer, answer);
        startServer();
        m_secure->values.insert("auth_token", "tok");
        m_secure->values.insert("auth_token_api_base", m_server->baseUrl());
        m_server->setAnswer(kReport, answer);
        mark("stage_07", "7.3");
        QVERIFY(QCoro::waitFor(AccessService::_wasReadEver("stage_07", "7.3")));
        // One request in every row: a failed report is not sent again.
        QCOMPARE(m_server->requestsTo(kReport).size(), 1);
        // Even a 401 leaves the stored token in place.
        QCOMPARE(m_secure->values.value("auth_token"), QStringLiteral("tok"));
    }

    void unreachableServerKeepsTheMark()
    {
        startServer();
        // Started and then destroyed, so the preferences hold a well-formed address where nothing
        // listens any more.
        m_server.reset();
        mark("stage_07", "7.4");
        QVERIFY(QCoro::waitFor(AccessService::_wasReadEver("stage_07", "7.4")));
    }

    // The local mark is written before any network activity starts.
    void markBeforeNetwork()
    {
        startServer();
        m_server->setAnswer("/api/v1/auth/device-login", Answer::noAnswer());
        // Longer than the checks below take, so the login is still hanging while they run.
        m_ctx->httpSettings.deviceLoginMs = 5000;
        // Kept and not awaited yet. A QCoro task starts running at the call, so the mark can be
        // looked for while the task is still held here.
        auto task = AccessService::markRead("stage_08", "8.1");
        QVERIFY(QCoro::waitFor(AccessService::_wasReadEver("stage_08", "8.1")));
        QTRY_COMPARE(m_server->requests().size(), 1);
        m_server.reset(); // let the rest fail quickly
        QVERIFY(QCoro::waitFor(task));
        QVERIFY(QCoro::waitFor(AccessService::_wasReadEver("stage_08", "8.1")));
    }

    // The mark is the reader's answer: markRead completes once it is stored,
    // while the report still waits on a silent server.
    void markCompletesBeforeTheReport()
    {
        startServer();
        m_server->setAnswer("/api/v1/auth/device-login", Answer::noAnswer());
        m_ctx->httpSettings.deviceLoginMs = 5000;
        // Not through mark(), which would wait for the report and hide the very difference this
        // test is about.
        QVERIFY(QCoro::waitFor(AccessService::markRead("stage_08", "8.2")));
        QVERIFY(QCoro::waitFor(AccessService::_wasReadEver("stage_08", "8.2")));
        // Still pending because the login ahead of it has no answer, which is also why nothing has
        // reached the report path.
        QCOMPARE(AccessService::pendingReports(), 1);
        QCOMPARE(m_server->requestsTo(kReport).size(), 0);
        m_server.reset(); // the login fails now, and the report goes nowhere
        QTRY_COMPARE_WITH_TIMEOUT(AccessService::pendingReports(), 0, 15000);
    }

    // A mark that could not be stored is a failure the caller sees, and
    // nothing is reported for it.
    void unstoredMarkIsAFailure()
    {
        startServer();
        QTemporaryDir dir;
        {
            // An ordinary file now stands where the context expects its data folder, so the
            // preferences cannot be written below it. The inner braces close the file before it is
            // used.
            QFile f(dir.filePath("data"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto ctx = AppContext::makeLocal(dir.filePath("data"));
        ctx->secure = m_secure;
        AppContext::install(ctx);
        LogCapture log;
        (void)ctx->prefs->setString("api_base_url", m_server->baseUrl());
        // Called directly, since mark() would treat the expected failure as a failed test.
        const Status stored = QCoro::waitFor(AccessService::markRead("stage_03", "3.1"));
        QVERIFY(!stored);
        QVERIFY(stored.error().startsWith("Cannot write preferences:"));
        QVERIFY(log.all().contains("Read map not saved: Cannot write preferences:"));
        QCOMPARE(AccessService::pendingReports(), 0);
        QTest::qWait(50);
        QCOMPARE(m_server->requests().size(), 0);
        // Puts the usual context back for cleanup(). If a check above returns early, init() still
        // installs a new one for the next test.
        AppContext::install(m_ctx);
    }

    // A value replaced behind the service's back (by the sync) is read afresh.
    void nothingCached()
    {
        mark("stage_01", "1.1");
        // Goes straight to the preferences. The old mark must vanish and the new one appear, so a
        // copy held in memory would fail one of the checks below.
        QVERIFY(m_ctx->prefs->setString("read_map", R"({"stage_09.9.9":1})"));
        QVERIFY(!QCoro::waitFor(AccessService::_wasReadEver("stage_01", "1.1")));
        QVERIFY(QCoro::waitFor(AccessService::_wasReadEver("stage_09", "9.9")));
    }

    void survivesRestart()
    {
        QTemporaryDir dir;
        {
            auto ctx = AppContext::makeLocal(dir.path());
            QVERIFY(ctx->prefs->setString("api_base_url", QString()));
            // This context has a clock of its own, which m_clock does not move.
            std::static_pointer_cast<TestClock>(ctx->clock)->setNowMs(kT0);
            AppContext::install(ctx);
            mark("stage_02", "2.1");
            mark("stage_01", "1.1");
        }
        // The second context is built before it replaces the first, so the marks must be on disk
        // as soon as mark() returns and not only when the first context goes away.
        AppContext::install(AppContext::makeLocal(dir.path()));
        QCOMPARE(keysOf(QCoro::waitFor(AccessService::_readMap())), (QStringList{"stage_02.2.1", "stage_01.1.1"}));
        AppContext::install(m_ctx);
    }
};

// Sets up a QCoreApplication without a GUI; waitFor and the QTRY checks need its event loop.
QTEST_GUILESS_MAIN(TestReadProgress)
#include "tst_read_progress.moc"
