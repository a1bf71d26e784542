// The reader's data against full disks, read-only folders, folders that are
// files, oversized server answers and a program killed in the middle of a
// save. The disk cases mount a tiny tmpfs in a private mount namespace (as
// `unshare -m` does), which needs root or CAP_SYS_ADMIN; without it they are
// skipped with the reason.

#include "fake_server.h"
#include "models/main_screen_model.h"
#include "models/section_detail_model.h"
#include "platform/app_context.h"
#include "shell/services.h"
#include "progress/access_service.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

using namespace pw;
using pw::test::FakeServer;

namespace {

const QString kNotSaved = QStringLiteral("阅读记录未能保存，请检查磁盘空间或文件权限");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Fills the file system holding `dir` until a write fails.
void fillUp(const QString &dir)
{
    QFile f(QDir(dir).filePath(QStringLiteral("filler")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(1024, 'x');
    while (f.write(block) == block.size()) {
    }
    // A few bytes may still fit in a partly used page: take those too.
    while (f.write("x", 1) == 1) {
    }
}

qint64 residentKb()
{
    const QByteArray status = readAll(QStringLiteral("/proc/self/status"));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromLatin1(status));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// A tmpfs of `size` mounted at a fresh folder, removed again at the end.
class TinyDisk
{
  public:
    explicit TinyDisk(const QString &at, const char *options = "size=64k") : m_at(at)
    {
        QDir().mkpath(at);
        m_ok = ::mount("pathwend-test", at.toLocal8Bit().constData(), "tmpfs", 0, options) == 0;
        if (!m_ok)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~TinyDisk()
    {
        if (m_ok)
            ::umount2(m_at.toLocal8Bit().constData(), MNT_DETACH);
    }
    bool remountReadOnly()
    {
        return ::mount("pathwend-test", m_at.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    bool ok() const { return m_ok; }
    const QString &error() const { return m_error; }

  private:
    QString m_at;
    bool m_ok = false;
    QString m_error;
};

} // namespace

class TestReliability : public QObject
{
    Q_OBJECT
  private:
    bool m_namespace = false;
    QString m_whyNot;
    QTemporaryDir m_tmp;

    // The data folder on a 64 KB tmpfs; skips the test when mounts are not allowed.
#define REQUIRE_MOUNTS()                                                                                               \
    do {                                                                                                               \
        if (!m_namespace)                                                                                              \
            QSKIP(qPrintable(QStringLiteral("needs a private mount namespace to mount a tmpfs (unshare -m, as "        \
                                            "root or with CAP_SYS_ADMIN): %1")                                         \
                                 .arg(m_whyNot)));                                                                     \
    } while (false)

    std::shared_ptr<AppContext> install(const QString &dataDir)
    {
        auto ctx = AppContext::makeLocal(dataDir);
        AppContext::install(ctx);
        return ctx;
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Our own mount namespace, so the test's mounts are seen by nobody else
        // and vanish with the process.
        if (::unshare(CLONE_NEWNS) != 0) {
            m_whyNot = QString::fromLocal8Bit(std::strerror(errno));
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_whyNot = QString::fromLocal8Bit(std::strerror(errno));
        } else {
            m_namespace = true;
        }
        // No keychain service: the secure store falls back to its file.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pathwend-test-bus");
    }

    // A full disk: the save fails at the write or flush, the old file stays
    // byte for byte, markRead reports the failure and the reader sees the
    // message instead of the read pill. The same for the secure fallback file.
    void fullDiskKeepsEveryFile()
    {
        REQUIRE_MOUNTS();
        const QString data = m_tmp.filePath(QStringLiteral("full"));
        TinyDisk disk(data);
        QVERIFY2(disk.ok(), qPrintable(disk.error()));
        auto ctx = install(data);
        QVERIFY(ctx->prefs->setString("api_base_url", QString()));
        QVERIFY(QCoro::waitFor(AccessService::markRead("stage_01", "1.1")));
        QVERIFY(ctx->prefs->setString("update_frequency", "weekly"));
        KeychainSecureStore::Options opt;
        opt.fallbackFile = QDir(data).filePath(QStringLiteral("secure-fallback.json"));
        opt.probeTimeoutMs = 1500;
        KeychainSecureStore secure(opt);
        QVERIFY(QCoro::waitFor(secure.write("device_id", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11")));
        // A long read map, so the next save needs more than the few bytes left.
        ReadMap big;
        for (int i = 0; i < 400; ++i)
            big.mark(QStringLiteral("stage_02.2.%1").arg(i), 1718000000000 + i);
        const QString prefsFile = QDir(data).filePath(QStringLiteral("preferences.json"));
        const QByteArray prefsBefore = readAll(prefsFile);
        const QByteArray secureBefore = readAll(opt.fallbackFile);

        fillUp(data);
        const Status mapSaved = ctx->prefs->setUtf8("read_map", big.encode());
        QVERIFY(!mapSaved);
        QVERIFY2(mapSaved.error().contains(QStringLiteral("No space left")), qPrintable(mapSaved.error()));
        QVERIFY(!QCoro::waitFor(AccessService::markRead("stage_01", "1.2")));
        QVERIFY(!QCoro::waitFor(secure.write("dark_mode", QString(3000, u'x'))));
        QCOMPARE(readAll(prefsFile), prefsBefore);
        QCOMPARE(readAll(opt.fallbackFile), secureBefore);

        // The section screen: no read pill, one clear message.
        Services services(ctx);
        SectionDetailModel model;
        model.setServices(&services);
        model.setStageId("stage_01");
        model.setSectionId("1.3");
        QSignalSpy messages(&model, &SectionDetailModel::message);
        model.markCurrentRead();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), kNotSaved);
        QVERIFY(!model.isRead());

        // The next start finds everything that was saved, nothing moved aside.
        PreferencesStore again(prefsFile);
        QCOMPARE(again.getString("update_frequency"), std::optional<QString>("weekly"));
        QVERIFY(again.getString("read_map")->contains("stage_01.1.1"));
        QVERIFY(QDir(data).entryList({"*.corrupt-*"}).isEmpty());
        // Room again: the button works.
        QVERIFY(QFile::remove(QDir(data).filePath("filler")));
        model.markCurrentRead();
        QTRY_VERIFY(model.isRead());
        AppContext::install(nullptr);
    }

    // A read-only data folder: every mark is reported as failed, none is
    // taken for done, the file stays, and the start-up check says why.
    void readOnlyFolder()
    {
        REQUIRE_MOUNTS();
        const QString data = m_tmp.filePath(QStringLiteral("readonly"));
        TinyDisk disk(data);
        QVERIFY2(disk.ok(), qPrintable(disk.error()));
        {
            auto ctx = install(data);
            QVERIFY(ctx->prefs->setString("api_base_url", QString()));
            QVERIFY(QCoro::waitFor(AccessService::markRead("stage_01", "1.1")));
        }
        QVERIFY(disk.remountReadOnly());
        const QString prefsFile = QDir(data).filePath(QStringLiteral("preferences.json"));
        const QByteArray before = readAll(prefsFile);

        const Status folder = prepareDataDir(data);
        QVERIFY(!folder);
        QVERIFY2(folder.error().contains(QStringLiteral("cannot be written")), qPrintable(folder.error()));
        auto ctx = install(data);
        ctx->storageProblem = folder.error();
        QCOMPARE(ctx->storageNotice(), QStringLiteral("数据文件夹无法写入，本次的阅读记录和设置不会被保存"));
        for (const char *section : {"1.2", "1.3", "1.4"})
            QVERIFY(!QCoro::waitFor(AccessService::markRead("stage_01", section)));
        QCOMPARE(readAll(prefsFile), before);
        // The run goes on: what was there is still read.
        QVERIFY(QCoro::waitFor(AccessService::_wasReadEver("stage_01", "1.1")));
        AppContext::install(nullptr);
    }

    // A data folder path that is a file: the start-up check says so, writes
    // fail, and the app runs on in memory.
    void folderPathIsAFile()
    {
        const QString data = m_tmp.filePath(QStringLiteral("a-file"));
        writeFile(data, "not a folder");
        const Status folder = prepareDataDir(data);
        QVERIFY(!folder);
        QVERIFY2(folder.error().contains(QStringLiteral("is not a folder")), qPrintable(folder.error()));
        auto ctx = install(data);
        ctx->storageProblem = folder.error();
        Services services(ctx);
        MainScreenModel main;
        main.setServices(&services);
        QCOMPARE(main.storageNotice(), QStringLiteral("数据文件夹无法写入，本次的阅读记录和设置不会被保存"));
        const Status marked = QCoro::waitFor(AccessService::markRead("stage_01", "1.1"));
        QVERIFY(!marked);
        QCOMPARE(readAll(data), QByteArray("not a folder"));
        // The section screen keeps its button and says why.
        SectionDetailModel model;
        model.setServices(&services);
        model.setStageId("stage_01");
        model.setSectionId("1.2");
        QSignalSpy messages(&model, &SectionDetailModel::message);
        model.markCurrentRead();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), kNotSaved);
        QVERIFY(!model.isRead());
        QCOMPARE(prepareDataDir(m_tmp.filePath(QStringLiteral("new/deeper"))).ok(), true);
        AppContext::install(nullptr);
    }

    // A hostile server's 50 MB answer is refused at the cap without the
    // client holding it, whether its length is announced or not.
    void oversizedAnswerRefused_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("Content-Length") << true;
        QTest::newRow("chunked") << false;
    }
    void oversizedAnswerRefused()
    {
        QFETCH(bool, announced);
        FakeServer server;
        QVERIFY(server.start());
        const QByteArray mb(1 << 20, 'a'); // shared by every piece: the server holds 1 MB
        server.setAnswer("/api/v1/auth/device-login",
                         FakeServer::Answer::streamed(QList<QByteArray>(50, mb), 1, announced));
        HttpClient http;
        const qint64 before = residentKb();
        const HttpResponse r = QCoro::waitFor(http.postJson(server.url("/api/v1/auth/device-login"), "{}", {}, 30000));
        const qint64 grown = residentKb() - before;
        QVERIFY(!r.transportOk());
        QVERIFY(r.tooLarge);
        QVERIFY(r.body.isEmpty());
        QVERIFY2(grown < 16 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(grown)));
        // A body at the cap is still read whole.
        server.setAnswer("/ok", FakeServer::Answer::json(QByteArray(HttpClient::kDefaultMaxBody, ' ')));
        const HttpResponse ok = QCoro::waitFor(http.get(server.url("/ok"), {}, 30000));
        QVERIFY2(ok.isOk200(), qPrintable(ok.error));
        QCOMPARE(ok.body.size(), HttpClient::kDefaultMaxBody);
    }

    // The section report's answer is never looked at: it is read and dropped
    // as it arrives, whatever its size.
    void reportAnswerIsDiscarded()
    {
        FakeServer server;
        QVERIFY(server.start());
        const QByteArray mb(1 << 20, 'a');
        server.setAnswer("/api/v1/content/read", FakeServer::Answer::streamed(QList<QByteArray>(50, mb), 1, true));
        HttpClient http;
        const qint64 before = residentKb();
        const HttpResponse r = QCoro::waitFor(
            http.postJson(server.url("/api/v1/content/read"), "{}", {}, 60000, HttpClient::kDiscardBody));
        const qint64 grown = residentKb() - before;
        QVERIFY2(r.isOk200(), qPrintable(r.error));
        QVERIFY(r.body.isEmpty());
        QVERIFY2(grown < 16 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(grown)));
    }

    // kill -9 at random moments of a marking program: no corrupt file, no
    // mark lost that the program had reported stored, and no save copies
    // left after the next start.
    void killedWhileMarking()
    {
        const QString data = m_tmp.filePath(QStringLiteral("killed"));
        const QString prefsFile = QDir(data).filePath(QStringLiteral("preferences.json"));
        QStringList confirmed;
        QRandomGenerator rng(20241215);
        int kills = 0;
        for (int round = 0; round < 100; ++round) {
            QProcess driver;
            driver.start(QStringLiteral(PATHWEND_MARK_DRIVER),
                         {data, QString::number(round * 1000), QStringLiteral("1000")});
            QVERIFY2(driver.waitForStarted(), qPrintable(driver.errorString()));
            // Let it get going (its first mark stored), then kill it wherever it is.
            QVERIFY2(driver.waitForReadyRead(10000), driver.readAllStandardError().constData());
            QTest::qWait(int(rng.bounded(0, 30)));
            driver.kill();
            QVERIFY(driver.waitForFinished());
            if (driver.exitStatus() == QProcess::CrashExit)
                ++kills;
            for (const QByteArray &line : driver.readAllStandardOutput().split('\n'))
                if (line.startsWith("stored "))
                    confirmed.append(QString::fromUtf8(line.mid(7)));
            QVERIFY2(driver.exitStatus() == QProcess::CrashExit || driver.exitCode() == 0,
                     driver.readAllStandardError().constData());
        }
        QVERIFY(kills >= 90);
        QVERIFY(!confirmed.isEmpty());

        // The next start: the file reads whole, every confirmed mark is in it,
        // and the copies of interrupted saves are gone.
        const qsizetype copiesLeft =
            QDir(data).entryList({"preferences.json.??????"}, QDir::Files | QDir::Hidden).size();
        auto ctx = install(data);
        QVERIFY(QDir(data).entryList({"*.corrupt-*"}).isEmpty());
        QVERIFY(ctx->prefs->unavailableReason().isEmpty());
        const ReadMap map = QCoro::waitFor(AccessService::_readMap());
        int lost = 0;
        for (const QString &key : std::as_const(confirmed))
            lost += map.contains(key) ? 0 : 1;
        QCOMPARE(lost, 0);
        QCOMPARE(QDir(data).entryList({"preferences.json.*"}, QDir::Files | QDir::Hidden), QStringList());
        qInfo("%d kills, %lld marks confirmed, %lld in the map, %lld save copies removed at the next start", kills,
              qsizetype(confirmed.size()), map.size(), copiesLeft);
        AppContext::install(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestReliability)
#include "tst_reliability.moc"
