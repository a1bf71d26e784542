/*
 * Runs the update check against a local fake server and compares the outcome, the requests that
 * went out and what was written to the preferences. QtTest calls init before and cleanup after
 * each data row, so every row starts with a fresh context, a clock fixed at kNow and a known
 * device id. The preferences are the shared state: tests put the schedule and the base address
 * there, the checker acts on them and writes back the time of the check and sometimes a new base.
 * A test that needs the network calls startServer first, then sets the answer, then checks.
 */
#include "fake_server.h"
#include "protocol/api.h"
#include "log_capture.h"
#include "platform/app_context.h"
#include "protocol/package_signature.h"
#include "update/update_service.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace pw;
using pw::test::FakeServer;
using Answer = FakeServer::Answer;

// Both types are columns of data tables. QtTest keeps cells as QVariant, which needs these
// declarations, and the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(FakeServer::Answer)
Q_DECLARE_METATYPE(pw::UpdateCheckOutcome)

namespace {

// Answers are registered under this path alone; the recorded request path also carries the query
// string.
const QString kCheckPath = QLatin1String(pw::api::kUpdateCheckPath);
// Stored by init, so that requestAndTimestamp can compare the whole query string, this id
// included.
const QString kDeviceId = QStringLiteral("5d1c2a8e-3f4b-4c6d-8e9f-0a1b2c3d4e5f");
// In milliseconds. Stored timestamps are compared with it exactly, so the context must use the
// test clock and not the system's.
constexpr qint64 kNow = 1765800000000LL; // a fixed instant in December 2025

} // namespace

// QtTest runs all slots on one object. Members therefore outlive a test, and init has to replace
// whatever a former row may have changed.
class TestUpdateCheck : public QObject
{
    Q_OBJECT
  private:
    // Not released in cleanup: it stays until the next init replaces it, and so outlives the
    // settings and the checker built on it.
    std::shared_ptr<AppContext> m_ctx;
    std::unique_ptr<Settings> m_settings;
    // Gets a bare pointer to m_settings and does not own it, so it has to go first.
    std::unique_ptr<UpdateChecker> m_checker;
    // The same object as m_ctx->clock, kept under its own type so that a test can call advanceMs
    // on it.
    std::shared_ptr<TestClock> m_clock;
    // Null until a test creates it. The tests of settings, schedule and URL joining run without a
    // server.
    std::unique_ptr<FakeServer> m_server;

    // Call it after init and before the first check. The client takes its TLS configuration from
    // the fake server, and baseUrl() is asked for only once start() has succeeded. It writes
    // "api_base_url" itself, which matters to a test that counts writes of that key.
    void startServer()
    {
        m_server = std::make_unique<FakeServer>(FakeServer::Mode::Https);
        QVERIFY(m_server->start());
        m_ctx->http->setSslConfiguration(FakeServer::clientSslConfiguration());
        QVERIFY(m_ctx->prefs->setString("api_base_url", m_server->baseUrl()));
    }
    // waitFor runs an event loop until the task is done, so sockets and timers keep working while
    // the test waits here.
    UpdateCheck check(bool force) { return QCoro::waitFor(m_checker->checkForUpdate(force)); }

  private Q_SLOTS:
    // The order matters: clock and device id go into the context before it is installed and before
    // Settings and UpdateChecker receive it, so neither of them can meet the defaults of
    // makeLocal.
    void init()
    {
        m_ctx = AppContext::makeLocal();
        m_clock = std::make_shared<TestClock>(kNow);
        m_ctx->clock = m_clock;
        // The cast is not checked at run time. It relies on makeLocal supplying a
        // MemorySecureStore; with another store type behind m_ctx->secure this would be undefined
        // behaviour.
        std::static_pointer_cast<MemorySecureStore>(m_ctx->secure)->values.insert("device_id", kDeviceId);
        AppContext::install(m_ctx);
        m_settings = std::make_unique<Settings>(m_ctx);
        m_checker = std::make_unique<UpdateChecker>(m_ctx, m_settings.get());
    }
    // Takes things down in reverse: the checker before the settings it points to, and the server
    // last, when there is no checker left to use it.
    void cleanup()
    {
        m_checker.reset();
        m_settings.reset();
        m_server.reset();
    }

    // Each getter falls back to its default when the key is absent or holds
    // another type; each setter writes its key.
    void settings()
    {
        // Nothing has been stored yet, so these three values are the defaults.
        QCOMPARE(m_settings->updateFrequency(), QStringLiteral("daily"));
        QCOMPARE(m_settings->updateOnlyWifi(), true);
        QCOMPARE(m_settings->updateAutoInstall(), false);

        QVERIFY(m_settings->setUpdateFrequency("weekly").ok());
        QVERIFY(m_settings->setUpdateOnlyWifi(false).ok());
        QVERIFY(m_settings->setUpdateAutoInstall(true).ok());
        // Reads the store by literal key, past the getters. If a getter and its setter both used
        // the same wrong key, a round trip alone would still pass.
        QCOMPARE(m_ctx->prefs->getString("update_frequency"), std::optional<QString>("weekly"));
        QCOMPARE(m_ctx->prefs->getBool("update_only_wifi"), std::optional<bool>(false));
        QCOMPARE(m_ctx->prefs->getBool("update_auto_install"), std::optional<bool>(true));
        QCOMPARE(m_settings->updateFrequency(), QStringLiteral("weekly"));
        QCOMPARE(m_settings->updateOnlyWifi(), false);
        QCOMPARE(m_settings->updateAutoInstall(), true);

        // A sync pull may write any type under any key.
        QVERIFY(m_ctx->prefs->setInt("update_frequency", 7));
        // The text "false" must not be read as the boolean false: the getter falls back to true.
        // In the same way the number 1 is not true for the install setting, and 7 does not become
        // a frequency.
        QVERIFY(m_ctx->prefs->setString("update_only_wifi", "false"));
        QVERIFY(m_ctx->prefs->setInt("update_auto_install", 1));
        QCOMPARE(m_settings->updateFrequency(), QStringLiteral("daily"));
        QCOMPARE(m_settings->updateOnlyWifi(), true);
        QCOMPARE(m_settings->updateAutoInstall(), false);
    }

    // Each row describes a stored frequency and a stored time of the last check, and says whether
    // a check is due at kNow. The rows sit on both sides of each limit, one millisecond apart.
    void shouldCheck_data()
    {
        QTest::addColumn<QString>("frequency"); // empty: not stored
        QTest::addColumn<qint64>("last");       // -1: not stored
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("expected");

        // A day is 24 * 3600 * 1000 ms and a week seven of those. Both are qint64, so that 365 *
        // day, which is 31536000000, does not overflow as a 32-bit product would.
        const qint64 day = 86400000, week = 604800000;
        // Force wins over the manual setting and, in the next row, over a check made at this very
        // instant.
        QTest::newRow("forced, manual") << "manual" << kNow << true << true;
        QTest::newRow("forced, just checked") << "daily" << kNow << true << true;
        // Zero is a stored time, unlike -1. It lies decades back, so the expected false comes from
        // "manual" and not from the age.
        QTest::newRow("manual, long ago") << "manual" << qint64(0) << false << false;
        QTest::newRow("immediate, just checked") << "immediate" << kNow << false << true;
        // The limit itself is not yet due: 604800000 ms elapsed gives false, 604800001 gives true.
        // The daily rows do the same around 86400000.
        QTest::newRow("weekly, exactly 7 days") << "weekly" << kNow - week << false << false;
        QTest::newRow("weekly, 7 days + 1 ms") << "weekly" << kNow - week - 1 << false << true;
        // Two days would be overdue on the daily schedule, so this row shows that "weekly" is
        // really applied.
        QTest::newRow("weekly, 2 days") << "weekly" << kNow - 2 * day << false << false;
        QTest::newRow("daily, exactly 24 h") << "daily" << kNow - day << false << false;
        QTest::newRow("daily, 24 h + 1 ms") << "daily" << kNow - day - 1 << false << true;
        // A missing frequency and the unknown "hourly" both follow the daily limit. The two
        // "hourly" rows, at the limit and one past it, pin that down.
        QTest::newRow("no frequency: daily") << "" << kNow - day - 1 << false << true;
        QTest::newRow("unknown frequency: daily, exactly") << "hourly" << kNow - day << false << false;
        QTest::newRow("unknown frequency: daily, +1") << "hourly" << kNow - day - 1 << false << true;
        QTest::newRow("no timestamp: due") << "daily" << qint64(-1) << false << true;
        QTest::newRow("no timestamp, weekly: due") << "weekly" << qint64(-1) << false << true;
        // The clock went back a year behind the stored check.
        QTest::newRow("clock set back, daily") << "daily" << kNow + 365 * day << false << false;
        // A stored time in the future gives a negative age, here minus ten weeks. That is below
        // any interval, so no check is due until the clock has passed the stored time by a full
        // week.
        QTest::newRow("clock set back, weekly") << "weekly" << kNow + 10 * week << false << false;
    }
    void shouldCheck()
    {
        QFETCH(QString, frequency);
        QFETCH(qint64, last);
        QFETCH(bool, force);
        QFETCH(bool, expected);
        // An empty cell leaves the key out of the store altogether, so the row tests an absent
        // setting and not an empty text.
        if (!frequency.isEmpty())
            QVERIFY(m_ctx->prefs->setString("update_frequency", frequency));
        // Lets 0 through as a real timestamp and keeps -1 for "no key".
        if (last >= 0)
            QVERIFY(m_ctx->prefs->setInt("update_last_check_ts", last));
        QCOMPARE(m_settings->updateCheckDue(force), expected);
    }

    // The result is the trimmed URL itself when it starts with a lower-case http or https scheme;
    // otherwise it is the base without its trailing slashes, one slash, and the path.
    void absoluteUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty stays empty") << ""
                                           << "https://a.example"
                                           << "";
        QTest::newRow("null stays null") << QString() << "https://a.example" << QString();
        // All three trailing slashes of the base go, and a single one is left between base and
        // path.
        QTest::newRow("leading slash, base with slashes") << "/dl/p.zip"
                                                          << "https://a.example///"
                                                          << "https://a.example/dl/p.zip";
        QTest::newRow("no leading slash: one added") << "dl/p.zip"
                                                     << "https://a.example/"
                                                     << "https://a.example/dl/p.zip";
        QTest::newRow("no slash either side") << "p.zip"
                                              << "https://a.example"
                                              << "https://a.example/p.zip";
        QTest::newRow("absolute https trimmed") << "  https://cdn.example/p.zip \n"
                                                << "https://a.example"
                                                << "https://cdn.example/p.zip";
        QTest::newRow("absolute http kept") << "http://cdn.example/p.zip"
                                            << "https://a.example"
                                            << "http://cdn.example/p.zip";
        QTest::newRow("capital scheme is relative") << "HTTPS://cdn.example/p.zip"
                                                    << "https://a.example"
                                                    << "https://a.example/HTTPS://cdn.example/p.zip";
        QTest::newRow("relative trimmed") << " /p.zip "
                                          << "https://a.example/api"
                                          << "https://a.example/api/p.zip";
        // Without a base the path comes back unchanged, leading slash included.
        QTest::newRow("base empty") << "/p.zip"
                                    << ""
                                    << "/p.zip";
    }
    void absoluteUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        const QString got = UpdateChecker::_absoluteUrl(url, base);
        QCOMPARE(got, expected);
        // QCOMPARE treats a null and an empty QString as equal, so the difference between the
        // first two rows needs this second comparison.
        QCOMPARE(got.isNull(), expected.isNull());
    }

    // The request as sent, and the time written before it went out.
    void requestAndTimestamp()
    {
        startServer();
        // A failing answer is used on purpose: the timestamp checked at the end must be there
        // although the check did not succeed.
        m_server->setAnswer(kCheckPath, Answer::code(500));
        // With "immediate" an unforced check goes out whatever the stored time is.
        QVERIFY(m_ctx->prefs->setString("update_frequency", "immediate"));
        QCOMPARE(check(false).outcome(), UpdateCheckOutcome::Failed);

        QCOMPARE(m_server->requests().size(), 1);
        const FakeServer::Request &r = m_server->requests().constFirst();
        QCOMPARE(r.method, QByteArray("GET"));
        // Compares the whole query, so the order of the parameters counts too. The version code 29
        // is the number of this build, which the rows of answers_data compare against; raising it
        // means changing both places.
        QCOMPARE(r.path,
                 QStringLiteral("/api/v1/update/check?platform=windows&version_code=29&device_id=") + kDeviceId);
        QVERIFY(!r.hasHeader("Authorization"));
        // Equality with kNow also shows that the time comes from the context's clock.
        QCOMPARE(m_ctx->prefs->getInt("update_last_check_ts"), std::optional<qint64>(kNow));
    }

    // Offline: no request and no timestamp, forced or not. Not due: no request.
    void offlineAndNotDue()
    {
        startServer();
        m_server->setAnswer(kCheckPath, Answer::json(R"({"update_available":true})"));
        // An empty base address is what puts the checker offline here. The server keeps running
        // with a good answer ready, so a request sent by mistake would be counted.
        QVERIFY(m_ctx->prefs->setString("api_base_url", ""));
        QCOMPARE(check(true).outcome(), UpdateCheckOutcome::Offline);
        QCOMPARE(check(false).outcome(), UpdateCheckOutcome::Offline);
        QVERIFY(!m_ctx->prefs->contains("update_last_check_ts"));

        QVERIFY(m_ctx->prefs->setString("api_base_url", m_server->baseUrl()));
        QVERIFY(m_ctx->prefs->setString("update_frequency", "manual"));
        QCOMPARE(check(false).outcome(), UpdateCheckOutcome::NotDue);
        // Covers all three calls so far: two offline and one not due.
        QCOMPARE(m_server->requests().size(), 0);
        QVERIFY(!m_ctx->prefs->contains("update_last_check_ts"));
        // The settings screen's forced check still asks, and says while it does
        // and what it found.
        QSignalSpy checking(m_checker.get(), &UpdateChecker::checkingChanged);
        // Both spies must exist before the check starts, since a spy sees only signals sent after
        // its creation.
        QSignalSpy offered(m_checker.get(), &UpdateChecker::offered);
        // A QCoro task runs at once up to its first suspension, so checking() is already true when
        // the call returns, before any event loop has run. Waiting for the task then takes it to
        // its end.
        auto asking = m_checker->checkForUpdate(true);
        QVERIFY(m_checker->checking());
        QCOMPARE(QCoro::waitFor(std::move(asking)).outcome(), UpdateCheckOutcome::Available);
        QVERIFY(!m_checker->checking());
        // One change when the check starts and one when it ends.
        QCOMPARE(checking.size(), 2);
        QCOMPARE(offered.size(), 1);
        QCOMPARE(m_server->requests().size(), 1);
        // Checked just now: the daily schedule waits.
        QVERIFY(m_ctx->prefs->setString("update_frequency", "daily"));
        QCOMPARE(check(false).outcome(), UpdateCheckOutcome::NotDue);
        // The forced check stored kNow. One millisecond past 24 hours makes the daily schedule due
        // again, while the call before it, with no time elapsed, was not.
        m_clock->advanceMs(86400001);
        QCOMPARE(check(false).outcome(), UpdateCheckOutcome::Available);
    }

    // What each answer of the server becomes.
    void answers_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<UpdateCheckOutcome>("outcome");
        QTest::addColumn<bool>("force");

        using O = UpdateCheckOutcome;
        const auto j = [](const char *body) { return Answer::json(body); };
        QTest::newRow("available") << j(R"({"update_available":true,"latest":{"version_code":30}})") << O::Available
                                   << false;
        QTest::newRow("available, forced") << j(R"({"update_available":true,"force":true})") << O::Available << true;
        // The force flag counts only as a JSON true. Text or a number leaves it false and does not
        // fail the check, unlike a wrong type in "latest".
        QTest::newRow("force as text") << j(R"({"update_available":true,"force":"true"})") << O::Available << false;
        QTest::newRow("force as 1") << j(R"({"update_available":true,"force":1})") << O::Available << false;
        QTest::newRow("not available") << j(R"({"update_available":false})") << O::NoUpdate << false;
        // The same holds for "update_available": anything but a JSON true means no update, not an
        // error.
        QTest::newRow("available as text") << j(R"({"update_available":"true"})") << O::NoUpdate << false;
        QTest::newRow("available as 1") << j(R"({"update_available":1})") << O::NoUpdate << false;
        QTest::newRow("available missing") << j(R"({"latest":{"version_code":31}})") << O::NoUpdate << false;
        // A null "latest", or null fields inside it, are treated as absent. Without a version code
        // there is nothing to compare with 29, so the offer stands.
        QTest::newRow("latest null") << j(R"({"update_available":true,"latest":null})") << O::Available << false;
        QTest::newRow("all latest fields null")
            << j(R"({"update_available":true,"latest":{"version_name":null,"version_code":null,"download_url":null,)"
                 R"("release_notes":null,"size_bytes":null,"sha256":null}})")
            << O::Available << false;
        // Not offered when not newer than this build (29).
        QTest::newRow("same version") << j(R"({"update_available":true,"latest":{"version_code":29}})") << O::NoUpdate
                                      << false;
        QTest::newRow("downgrade") << j(R"({"update_available":true,"latest":{"version_code":12}})") << O::NoUpdate
                                   << false;
        QTest::newRow("version 30") << j(R"({"update_available":true,"latest":{"version_code":30}})") << O::Available
                                    << false;
        // A wrongly typed field fails the whole check.
        QTest::newRow("version_code as text")
            << j(R"({"update_available":true,"latest":{"version_code":"30"}})") << O::Failed << false;
        // The JSON parser reads 30.0 as a floating-point number, and only an integer is accepted,
        // although the value is whole.
        QTest::newRow("version_code as real")
            << j(R"({"update_available":true,"latest":{"version_code":30.0}})") << O::Failed << false;
        QTest::newRow("size_bytes as text")
            << j(R"({"update_available":true,"latest":{"size_bytes":"5"}})") << O::Failed << false;
        QTest::newRow("sha256 as number")
            << j(R"({"update_available":true,"latest":{"sha256":5}})") << O::Failed << false;
        QTest::newRow("download_url as object")
            << j(R"({"update_available":true,"latest":{"download_url":{}}})") << O::Failed << false;
        QTest::newRow("latest as array") << j(R"({"update_available":true,"latest":[]})") << O::Failed << false;
        // Fails even though no update is offered, because "server_api_base" is read whatever
        // "update_available" says.
        QTest::newRow("server_api_base as number")
            << j(R"({"update_available":false,"server_api_base":5})") << O::Failed << false;
        QTest::newRow("body not JSON") << j("<html></html>") << O::Failed << false;
        QTest::newRow("body a JSON array") << j("[true]") << O::Failed << false;
        QTest::newRow("body empty") << Answer::code(200) << O::Failed << false;
        // The body would be a valid offer; the status alone fails the check, so success means 200
        // and not any 2xx.
        QTest::newRow("status 201") << Answer::json(R"({"update_available":true})", 201) << O::Failed << false;
        QTest::newRow("status 500") << Answer::code(500) << O::Failed << false;
        QTest::newRow("no answer") << Answer::noAnswer() << O::Failed << false;
    }
    void answers()
    {
        QFETCH(Answer, answer);
        QFETCH(UpdateCheckOutcome, outcome);
        // This is the flag expected in the result. The check itself is forced in every row.
        QFETCH(bool, force);
        startServer();
        m_server->setAnswer(kCheckPath, answer);
        // A server that never answers is given up on after a short wait; every
        // other answer gets the usual time, however busy the machine.
        if (QByteArray(QTest::currentDataTag()) == "no answer")
            m_ctx->httpSettings.updateCheckMs = 400;
        const UpdateCheck c = check(true);
        QCOMPARE(c.outcome(), outcome);
        QCOMPARE(c.available(), outcome == UpdateCheckOutcome::Available);
        QCOMPARE(c.info().available(), outcome == UpdateCheckOutcome::Available);
        QCOMPARE(c.info().force(), force);
        // Any other outcome has to come with a default UpdateInfo, so that a caller cannot pick up
        // details of an offer that was turned down or only half read.
        if (outcome != UpdateCheckOutcome::Available)
            QVERIFY(c.info() == UpdateInfo());
        // Every attempt counts for the schedule.
        QCOMPARE(m_ctx->prefs->getInt("update_last_check_ts"), std::optional<qint64>(kNow));
    }

    // Every field of "latest", the download URL made absolute against the
    // announced server base.
    void fieldsAndServerBase()
    {
        startServer();
        // The answer carries blanks around the download path, a trailing slash on the base,
        // non-ASCII notes and an unknown "extra" field, which must not disturb the rest.
        m_server->setAnswer(
            kCheckPath,
            Answer::json(
                R"({"update_available":true,"force":false,"server_api_base":"https://new.example/",)"
                R"("latest":{"version_name":"1.0.30","version_code":30,"download_url":" /dl/pathwend-30.zip ",)"
                R"("release_notes":"修正了若干问题","size_bytes":1048576,"sha256":"ABCDEF","signature":"c2ln",)"
                R"("extra":[1,2]}})"));
        const UpdateCheck c = check(true);
        QCOMPARE(c.outcome(), UpdateCheckOutcome::Available);
        const UpdateInfo &i = c.info();
        QCOMPARE(i.versionName(), QStringLiteral("1.0.30"));
        QCOMPARE(i.versionCode(), std::optional<qint64>(30));
        QCOMPARE(i.downloadUrl(), QStringLiteral("https://new.example/dl/pathwend-30.zip"));
        QCOMPARE(i.releaseNotes(), QStringLiteral("修正了若干问题"));
        QCOMPARE(i.sizeBytes(), std::optional<qint64>(1048576));
        // Kept exactly as announced. The trailing slash is dropped only while joining, so it is
        // still there in the stored preference below.
        QCOMPARE(i.serverApiBase(), QStringLiteral("https://new.example/"));
        // The digest keeps the letter case it was sent with.
        QCOMPARE(i.sha256(), QStringLiteral("ABCDEF"));
        QCOMPARE(i.signature(), QStringLiteral("c2ln"));
        QCOMPARE(m_ctx->prefs->getString("api_base_url"), std::optional<QString>("https://new.example/"));
    }

    // "latest" absent: offered with every detail empty; the URL stays empty.
    void latestAbsent()
    {
        startServer();
        m_server->setAnswer(kCheckPath, Answer::json(R"({"update_available":true})"));
        const UpdateCheck c = check(true);
        QCOMPARE(c.outcome(), UpdateCheckOutcome::Available);
        QVERIFY(c.info().versionName().isEmpty());
        QVERIFY(c.info().releaseNotes().isEmpty());
        QVERIFY(c.info().downloadUrl().isEmpty());
        QVERIFY(c.info().sha256().isEmpty());
        // Missing numbers are empty optionals and not zero, so an unknown version differs from
        // version 0.
        QVERIFY(!c.info().versionCode());
        QVERIFY(!c.info().sizeBytes());
    }

    // "server_api_base": written when new and non-empty, also when no update
    // is offered or a later field is wrong; never when equal or empty.
    void serverBase_data()
    {
        QTest::addColumn<QString>("body");   // %1: the base in use
        QTest::addColumn<QString>("stored"); // expected "api_base_url"; %1: the base in use
        QTest::addColumn<int>("writes");
        QTest::newRow("new, no update") << R"({"update_available":false,"server_api_base":"https://b.example"})"
                                        << "https://b.example" << 1;
        // The base is stored before "latest" is examined, so it stays changed although the version
        // code then fails the check.
        QTest::newRow("new, then a bad field")
            << R"({"update_available":true,"server_api_base":"https://b.example","latest":{"version_code":"x"}})"
            << "https://b.example" << 1;
        // %1 becomes the address the server listens on, which is known only at run time.
        // Announcing the address already in use must not cause a write.
        QTest::newRow("equal") << R"({"update_available":false,"server_api_base":"%1"})"
                               << "%1" << 0;
        QTest::newRow("empty") << R"({"update_available":false,"server_api_base":""})"
                               << "%1" << 0;
        QTest::newRow("null") << R"({"update_available":false,"server_api_base":null})"
                              << "%1" << 0;
        // Only to an http(s) address, and never from https down to http.
        QTest::newRow("down to http") << R"({"update_available":false,"server_api_base":"http://b.example"})"
                                      << "%1" << 0;
        // Written with escapes because the text contains a parenthesis followed by a quote, which
        // would end a raw string early.
        QTest::newRow("not a web address") << "{\"update_available\":false,\"server_api_base\":\"javascript:alert(1)\"}"
                                           << "%1" << 0;
        QTest::newRow("ftp") << R"({"update_available":false,"server_api_base":"ftp://b.example"})"
                             << "%1" << 0;
        // The scheme alone does not do; an address without a host is refused as well.
        QTest::newRow("no host") << R"({"update_available":false,"server_api_base":"https://"})"
                                 << "%1" << 0;
        // A refused base does not fail the check. The relative download path is joined to the base
        // in use instead.
        QTest::newRow("refused move, offer still read")
            << R"({"update_available":true,"server_api_base":"http://b.example","latest":{"download_url":"/p.zip"}})"
            << "%1" << 0;
    }
    void serverBase()
    {
        QFETCH(QString, body);
        QFETCH(QString, stored);
        QFETCH(int, writes);
        startServer();
        const QString base = m_server->baseUrl();
        // replace() changes the string in place, so it works on a copy of the fetched text.
        m_server->setAnswer(kCheckPath, Answer::json(QString(body).replace(QStringLiteral("%1"), base).toUtf8()));
        // Created after startServer, whose own write of "api_base_url" would otherwise be counted.
        QSignalSpy spy(m_ctx->prefs.get(), &PreferencesStore::changed);
        const UpdateCheck c = check(true);
        Q_UNUSED(c);
        QCOMPARE(m_ctx->prefs->getString("api_base_url"),
                 std::optional<QString>(QString(stored).replace(QStringLiteral("%1"), base)));
        int baseWrites = 0;
        // The check also stores its timestamp, so the signals are counted by key, which is their
        // first argument, and not by the size of the spy.
        for (const auto &args : spy)
            baseWrites += args.at(0).toString() == u"api_base_url";
        QCOMPARE(baseWrites, writes);
        // A refused address is not used for the package either.
        if (c.available() && !c.info().downloadUrl().isEmpty())
            QCOMPARE(c.info().downloadUrl(), base + QStringLiteral("/p.zip"));
    }

    // An offer answered over plain http is taken only by a build that checks
    // signatures: without a key, anyone on the path could choose the package
    // and the digest that vouches for it.
    void plainHttpOffer_data()
    {
        QTest::addColumn<bool>("https");
        QTest::addColumn<bool>("key");
        QTest::addColumn<UpdateCheckOutcome>("outcome");
        QTest::newRow("http, no key") << false << false << UpdateCheckOutcome::NoUpdate;
        QTest::newRow("http, key built in") << false << true << UpdateCheckOutcome::Available;
        QTest::newRow("https, no key") << true << false << UpdateCheckOutcome::Available;
    }
    void plainHttpOffer()
    {
        QFETCH(bool, https);
        QFETCH(bool, key);
        QFETCH(UpdateCheckOutcome, outcome);
        if (https) {
            startServer();
        } else {
            // The plain server needs no TLS configuration, only its address in the preferences.
            m_server = std::make_unique<FakeServer>(FakeServer::Mode::Http);
            QVERIFY(m_server->start());
            QVERIFY(m_ctx->prefs->setString("api_base_url", m_server->baseUrl()));
        }
        // UpdateSetup::current() is shared by the whole program and not renewed by init, so it has
        // to be put back before this function returns.
        UpdateSetup::current().publicKeyBase64 =
            key ? PackageSignature::generateKeyPair().publicKey.toBase64() : QByteArray();
        // nlohmann::json turns a braced list of pairs that each begin with a string into an
        // object, so this is an object with a nested "latest".
        const nlohmann::json offer = {
            {"update_available", true},
            {"latest", {{"version_code", 30}, {"download_url", "https://h.example/p.zip"}, {"sha256", "ab"}}}};
        m_server->setAnswer(kCheckPath, Answer::json(QByteArray::fromStdString(offer.dump())));
        // Must exist before the check to catch its messages.
        pw::test::LogCapture log;
        const UpdateCheck c = check(true);
        // Reset before the comparisons: a failing QCOMPARE returns at once and would leave the key
        // in place for the following rows.
        UpdateSetup::current() = UpdateSetup{};
        QCOMPARE(c.outcome(), outcome);
        // The log names the reason exactly when the offer was refused, and stays silent about it
        // otherwise.
        QCOMPARE(log.all().contains(QStringLiteral("plain http")), outcome == UpdateCheckOutcome::NoUpdate);
    }
};

// Runs with a QCoreApplication and needs no display. The moc file is included below because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
