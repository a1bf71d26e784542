/*
 * Checks what happens to a reader's local data on log-out and account deletion, and which cache
 * folders get removed. Before each test a fake HTTP server starts and a fresh local context is
 * filled with preferences and secure values; a Session built on that context then runs the
 * operation. A shared check afterwards expects empty preferences and an unchanged secure store,
 * while the server's request log shows what was sent. The folder tests work on temporary trees
 * instead and look at what is left on disk.
 */
#include "fake_server.h"
#include "protocol/api.h"
#include "wait_for.h"
#include "platform/app_context.h"
#include "platform/cache_folders.h"
#include "progress/access_service.h"
#include "progress/account_service.h"
#include "progress/session.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;
using pw::test::FakeServer;
using Answer = FakeServer::Answer;
using ServerAnswer = AccountService::ServerAnswer;

// An Answer has to be a known metatype to travel through a QTest data column. The macro must stand
// at global scope, outside the namespace below.
Q_DECLARE_METATYPE(FakeServer::Answer)

namespace {

const QString kDelete = QLatin1String(pw::api::kAccountDeletePath);
// Must equal the id written out in the expected request body in deleteAccount().
const QString kDeviceId = QStringLiteral("0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");

// Runs a task to its end on a nested event loop and moves the result out. The optional allows a T
// without a default constructor, and the lambda may capture by reference because waitFor() returns
// only once the wrapper has finished.
template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> out;
    auto run = [&]() -> QCoro::Task<void> { out.emplace(co_await std::move(task)); };
    QCoro::waitFor(run());
    return std::move(*out);
}

// Creates a one-byte file together with its parent folders. A failed QVERIFY returns from touch()
// only; the calling test is marked as failed but runs on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class TestAccountService : public QObject
{
    Q_OBJECT
  private:
    std::shared_ptr<AppContext> m_ctx;
    std::unique_ptr<FakeServer> m_server;
    QHash<QString, QString> m_secureBefore;

    // The cast is unchecked: it relies on makeLocal() having put a MemorySecureStore into the
    // context.
    MemorySecureStore &secure() { return static_cast<MemorySecureStore &>(*m_ctx->secure); }
    PreferencesStore &prefs() { return *m_ctx->prefs; }

    // A reader with a server, a session, a theme and a few preferences.
    void fillStores()
    {
        secure().values.insert("device_id", kDeviceId);
        secure().values.insert("auth_token", "tok-1");
        secure().values.insert("auth_token_api_base", m_server->baseUrl()); // the server that issued it
        secure().values.insert("dark_mode", "true");
        pw::test::must(prefs().setString("api_base_url", m_server->baseUrl()));
        pw::test::must(prefs().setUtf8("read_map", R"({"stage_01.1.1":1})"));
        pw::test::must(prefs().setString("update_frequency", "weekly"));
        pw::test::must(prefs().setBool("update_only_wifi", false));
        // A second "device_id", this time in the preferences and with another value; the delete
        // request must carry the one from the secure store.
        pw::test::must(prefs().setString("device_id", "1765764000000"));
        pw::test::must(prefs().setString("last_sync_time", "t"));
        // Taken last so that the snapshot holds the values inserted above. A test that edits the
        // secure store has to take it again.
        m_secureBefore = secure().values;
    }
    void checkClearedButSecureKept()
    {
        QCOMPARE(prefs().keys(), QStringList());
        QCOMPARE(secure().values, m_secureBefore);
        QCOMPARE(QCoro::waitFor(AccessService::readEverSections("stage_01")), QSet<QString>());
        QCOMPARE(QCoro::waitFor(AccessService::getApiBase()), AccessService::defaultApiBase());
    }

  private Q_SLOTS:
    void init()
    {
        // The server has to be up before fillStores(), which writes its address into both stores.
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->start());
        m_ctx = AppContext::makeLocal();
        // Shortens the wait in the "no answer" row of deleteAccount, where the request can end
        // only by time-out.
        m_ctx->httpSettings.accountDeleteMs = 300;
        AppContext::install(m_ctx);
        fillStores();
    }
    void cleanup() { m_server.reset(); }

    // The session says the reader has left, and that the token it holds no
    // longer belongs to the address in use (the default one again).
    void logOutClearsOnlyPreferences()
    {
        Session session(m_ctx);
        // check() comes first so that the session is signed in, and the spies are attached after
        // it so that they record just the changes made by logOut().
        QCoro::waitFor(session.check());
        QVERIFY(session.signedIn());
        QSignalSpy loggedOut(&session, &Session::loggedOut);
        QSignalSpy signedIn(&session, &Session::signedInChanged);
        QVERIFY(session.logOut().ok());
        checkClearedButSecureKept();
        // The count runs from the server's start, so check() must not have sent anything either.
        QCOMPARE(m_server->requests().size(), 0);
        QCOMPARE(loggedOut.size(), 1);
        // The signal may arrive after logOut() has returned, hence the retrying compare; loggedOut
        // is expected at once.
        QTRY_COMPARE(signedIn.size(), 1);
        QVERIFY(!session.signedIn());
    }

    // The request goes out only with a server and a token; the local
    // clearing happens whatever the server says.
    void deleteAccount_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("token");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("expected");
        QTest::newRow("confirmed") << false << true << Answer::json(R"({"ok":true})") << int(ServerAnswer::Confirmed);
        QTest::newRow("confirmed with empty body")
            << false << true << Answer::code(200) << int(ServerAnswer::Confirmed);
        QTest::newRow("no such path") << false << true << Answer::code(404) << int(ServerAnswer::NotConfirmed);
        QTest::newRow("refused") << false << true << Answer::code(500) << int(ServerAnswer::NotConfirmed);
        QTest::newRow("201 is not 200") << false << true << Answer::code(201) << int(ServerAnswer::NotConfirmed);
        QTest::newRow("no answer (time-out)") << false << true << Answer::noAnswer() << int(ServerAnswer::NotConfirmed);
        QTest::newRow("connection dropped") << false << true << Answer::dropped() << int(ServerAnswer::NotConfirmed);
        // This row and the next prepare a 200 that would count as Confirmed, so NotAsked shows
        // that the answer was not fetched.
        QTest::newRow("offline") << true << true << Answer::code(200) << int(ServerAnswer::NotAsked);
        QTest::newRow("no token") << false << false << Answer::code(200) << int(ServerAnswer::NotAsked);
    }
    void deleteAccount()
    {
        QFETCH(bool, offline);
        QFETCH(bool, token);
        QFETCH(Answer, answer);
        QFETCH(int, expected);
        if (offline)
            pw::test::must(prefs().setString("api_base_url", ""));
        if (!token) {
            secure().values.remove("auth_token");
            secure().values.remove("auth_token_api_base");
            // Without a new snapshot the final check would still expect the two removed token
            // entries.
            m_secureBefore = secure().values;
        }
        m_server->setAnswer(kDelete, answer);

        Session session(m_ctx);
        QSignalSpy loggedOut(&session, &Session::loggedOut);
        const auto result = await(session.deleteAccount());
        // The call succeeds even when the server refuses or stays silent; the ServerAnswer inside
        // tells these cases apart.
        QVERIFY(result.ok());
        QCOMPARE(loggedOut.size(), 1);
        QCOMPARE(int(result.value()), expected);
        checkClearedButSecureKept();

        const auto sent = m_server->requestsTo(kDelete);
        if (expected == int(ServerAnswer::NotAsked)) {
            QCOMPARE(m_server->requests().size(), 0);
            return;
        }
        // Repeated delete requests are tolerated; the size comparison at the end rules out
        // requests to any other path.
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent[0].method, QByteArray("POST"));
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent[0].body, QByteArray(R"({"deviceId":"0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11"})"));
        QCOMPARE(m_server->requests().size(), sent.size()); // no login, nothing else
    }

    // Only the program's own download folder and Qt Quick's cache entries go.
    void clearCache()
    {
        QTemporaryDir root;
        const QString downloads = root.filePath("tmp/pathwend-updates");
        const QString cache = root.filePath("cache/Pathwend");
        touch(downloads + "/Pathwend-1.0.30.zip");
        // A file one level down, so the removal has to be recursive.
        touch(downloads + "/partial/part.bin");
        touch(cache + "/qmlcache/abc.qmlc");
        // This folder and the next carry a platform suffix, so an exact match on the bare cache
        // name would miss them.
        touch(cache + "/qtpipelinecache-x86_64-little_endian-lp64/qqpc_opengl");
        touch(cache + "/qtshadercache-x86_64/s1");
        touch(cache + "/reader-notes.txt");
        touch(cache + "/other/keep.bin");
        touch(root.filePath("tmp/another-program.zip"));

        const CacheFolders folders{downloads, cache};
        QVERIFY(folders.clear().ok());
        QVERIFY(!QFileInfo::exists(downloads));
        QVERIFY(!QFileInfo::exists(cache + "/qmlcache"));
        QVERIFY(!QFileInfo::exists(cache + "/qtpipelinecache-x86_64-little_endian-lp64"));
        QVERIFY(!QFileInfo::exists(cache + "/qtshadercache-x86_64"));
        QVERIFY(QFileInfo::exists(cache + "/reader-notes.txt"));
        QVERIFY(QFileInfo::exists(cache + "/other/keep.bin"));
        QVERIFY(QFileInfo::exists(root.filePath("tmp/another-program.zip")));
        QVERIFY(folders.clear().ok()); // nothing left to remove is not a failure
    }

    void clearCacheRefusesWrongFolders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("empty") << QString();
        QTest::newRow("relative") << "pathwend-updates";
        QTest::newRow("current folder") << ".";
        // (The root and home refusals are not exercised here: a fault there
        // would wipe the machine running the test.)
    }
    void clearCacheRefusesWrongFolders()
    {
        QFETCH(QString, folder);
        QTemporaryDir cwd;
        const QString before = QDir::currentPath();
        QDir::setCurrent(cwd.path());
        touch(cwd.filePath("pathwend-updates/keep.txt"));
        touch(cwd.filePath("qmlcache/keep.qmlc"));
        // The same folder goes in as both download and cache folder. If clear() resolved it
        // against the current folder, "pathwend-updates" would cost keep.txt and "." would expose
        // both files.
        const Status s = CacheFolders{folder, folder}.clear();
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // the process in a folder that is about to be removed.
        QDir::setCurrent(before);
        // Refusing a folder counts as success: nothing is removed and no error is reported.
        QVERIFY(s.ok());
        QVERIFY(QFileInfo::exists(cwd.filePath("pathwend-updates/keep.txt")));
        QVERIFY(QFileInfo::exists(cwd.filePath("qmlcache/keep.qmlc")));
    }

    void programFolders()
    {
        // The one folder the update downloads to, in the app-local data folder.
        const CacheFolders f = CacheFolders::forThisProgram();
        const QString local = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QCOMPARE(f.updateDownloads, QDir(local).filePath("pathwend-updates"));
        QVERIFY(!f.qtCache.isEmpty());
    }
};

// Supplies a QCoreApplication without any GUI; its event loop is what the waitFor() calls run on.
QTEST_GUILESS_MAIN(TestAccountService)
#include "tst_account_service.moc"
