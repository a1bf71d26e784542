// The program and pathwend-server together: the real server on loopback over
// HTTPS (SQLite in a temporary folder), two installations of the program with
// their own data folders, and the program's own services on both. What one
// side writes, the other must read: logins, pairing, read marks through merge,
// push and pull, signed releases, account deletion.

#include "fake_server.h"
#include "platform/app_context.h"
#include "progress/access_service.h"
#include "progress/account_service.h"
#include "progress/pairing_service.h"
#include "protocol/api.h"
#include "protocol/pref_keys.h"
#include "protocol/read_map.h"
#include "sync/sync_service.h"
#include "update/update_service.h"
#include "update/update_files.h"
#include "wait_for.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;

namespace {

// One installation of the program: its data folder and its platform.
struct Installation
{
    QString dataDir;
    std::shared_ptr<AppContext> ctx;

    TestClock &clock() const { return static_cast<TestClock &>(*ctx->clock); }
    void use() const { AppContext::install(ctx); }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class ContractTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_base;
    int m_installations = 0;

    QString database() const { return m_dir.filePath(QStringLiteral("server.sqlite")); }
    QString releases() const { return m_dir.filePath(QStringLiteral("releases")); }

    // An operator command of the server against the test's database; its exit code.
    int serverCommand(const QStringList &args, QByteArray *out = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(PATHWEND_SERVER),
                args + QStringList{QStringLiteral("--database"), database(), QStringLiteral("--releases"), releases()});
        if (!p.waitForFinished(60000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    int releaseTool(const QStringList &args, QByteArray *out = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(PATHWEND_RELEASE), args);
        if (!p.waitForFinished(60000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // A fresh installation pointed at the server, as a reader would set it up:
    // the address in its preferences file, the operator's CA trusted.
    Installation install()
    {
        Installation in;
        in.dataDir = m_dir.filePath(QStringLiteral("reader%1").arg(++m_installations));
        QDir().mkpath(in.dataDir);
        writeAll(in.dataDir + QStringLiteral("/preferences.json"),
                 QJsonDocument(QJsonObject{{QLatin1String(keys::kApiBaseUrl), m_base}}).toJson());
        in.ctx = AppContext::makeLocal(in.dataDir);
        in.ctx->http->setSslConfiguration(test::FakeServer::clientSslConfiguration());
        return in;
    }

    // The start of the program on `in`: the session, then the start-up sync.
    static void start(const Installation &in)
    {
        in.use();
        QCoro::waitFor(AccessService::refreshSession(in.ctx));
        SyncService sync(in.ctx);
        QCoro::waitFor(sync.runStartupSequence());
    }

    static bool mark(const Installation &in, const char *stage, const char *section, qint64 atMs)
    {
        in.use();
        in.clock().setNowMs(atMs);
        const bool ok = test::waitFor(AccessService::markRead(QLatin1String(stage), QLatin1String(section))).ok();
        // The report to the server runs on after the mark is stored.
        return QTest::qWaitFor([] { return AccessService::pendingReports() == 0; }, 30000) && ok;
    }

    static ReadMap readMap(const Installation &in)
    {
        in.use();
        return AccessService::readMapNow();
    }

    // Sums of the "entries" and "reports" columns of `accounts list`, and the number of accounts.
    struct Totals
    {
        int accounts = 0;
        qint64 entries = 0;
        qint64 reports = 0;
    };
    Totals totals()
    {
        QByteArray out;
        Totals t;
        if (serverCommand({QStringLiteral("accounts"), QStringLiteral("list")}, &out) != 0)
            return t;
        const QList<QByteArray> lines = out.split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> cols = lines.at(i).split('\t');
            if (cols.size() < 6)
                continue;
            ++t.accounts;
            t.entries += cols.at(4).toLongLong();
            t.reports += cols.at(5).toLongLong();
        }
        return t;
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString certs = test::FakeServer::certDir();
        m_server.start(QStringLiteral(PATHWEND_SERVER),
                       {"serve", "--port", "0", "--log", "off", "--database", database(), "--releases", releases(),
                        "--tls-cert", certs + "/server.pem", "--tls-key", certs + "/server.key"});
        QVERIFY(m_server.waitForStarted());
        QByteArray line;
        while (!line.contains('\n') && m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(1000);
            line += m_server.readAllStandardError();
        }
        const QJsonObject listening = QJsonDocument::fromJson(line.left(line.indexOf('\n'))).object();
        QVERIFY2(listening.value("tls").toBool() && listening.value("port").toInt() > 0, line.constData());
        m_base = QStringLiteral("https://127.0.0.1:%1").arg(listening.value("port").toInt());
        UpdateSetup::current().downloadDir = m_dir.filePath(QStringLiteral("downloads"));
        UpdateSetup::current().programDir = m_dir.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(UpdateSetup::current().programDir));
    }

    void cleanupTestCase()
    {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }

    // Two installations, paired from the program, each marks its own sections
    // and two the other marks too; after their syncs both hold every section,
    // each with the later of the two times.
    void pairedInstallationsShareMarks()
    {
        const qint64 t0 = 1'765'000'000'000;
        const Installation a = install();
        const Installation b = install();
        start(a);
        start(b);

        a.use();
        const PairingService::CodeResult code = test::waitFor(PairingService::requestCode(a.ctx));
        QCOMPARE(code.outcome, PairingService::Outcome::Done);
        QVERIFY(code.validSeconds > 0);
        b.use();
        // Typed by hand on the other installation: lower case, spaces around.
        QCOMPARE(
            test::waitFor(PairingService::redeemCode(b.ctx, QStringLiteral("  ") + code.code.toLower() + ' ')).outcome,
            PairingService::Outcome::Done);
        // A code is good once.
        QCOMPARE(test::waitFor(PairingService::redeemCode(b.ctx, code.code)).outcome,
                 PairingService::Outcome::WrongOrExpired);

        QVERIFY(mark(a, "stage_01", "1.1", t0 + 1000));
        QVERIFY(mark(a, "stage_03", "3.1", t0 + 2000)); // b marks it later
        QVERIFY(mark(a, "stage_04", "4.1", t0 + 9000)); // b marks it earlier
        QVERIFY(mark(b, "stage_02", "2.1", t0 + 1500));
        QVERIFY(mark(b, "stage_03", "3.1", t0 + 5000));
        QVERIFY(mark(b, "stage_04", "4.1", t0 + 3000));

        start(a);
        start(b);
        start(a);

        const QHash<QString, qint64> expected{{"stage_01.1.1", t0 + 1000},
                                              {"stage_02.2.1", t0 + 1500},
                                              {"stage_03.3.1", t0 + 5000},
                                              {"stage_04.4.1", t0 + 9000}};
        for (const Installation *in : {&a, &b}) {
            const ReadMap map = readMap(*in);
            QCOMPARE(map.size(), expected.size());
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                QCOMPARE(map.value(it.key()).value_or(-1), it.value());
        }
    }

    void signedRelease_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("signed by release add --sign-key") << "sign-key" << true;
        QTest::newRow("one byte changed after publishing") << "tampered" << false;
        QTest::newRow("signature of other bytes") << "other-signature" << false;
        QTest::newRow("signed by pathwend-release sign") << "release-tool" << true;
    }

    // What the operator publishes, the program is offered, downloads over
    // HTTPS and checks with its own code; a package that is not the signed one
    // is refused and deleted.
    void signedRelease()
    {
        QFETCH(QString, how);
        QFETCH(bool, accepted);
        static int versionCode = UpdateChecker::versionCode;
        ++versionCode;

        const QString keyFile = m_dir.filePath(QStringLiteral("release.key"));
        static QByteArray publicKey;
        if (publicKey.isEmpty()) {
            QByteArray out;
            QCOMPARE(releaseTool({"keygen", "--secret-out", keyFile}, &out), 0);
            publicKey = out.mid(out.indexOf(':') + 1).trimmed();
        }
        UpdateSetup::current().publicKeyBase64 = publicKey;

        const QString name = QStringLiteral("pathwend-%1.zip").arg(versionCode);
        const QString package = m_dir.filePath(name);
        QByteArray bytes = "PK\x03\x04 release " + QByteArray::number(versionCode) + QByteArray(200000, 'z');
        QVERIFY(writeAll(package, bytes));
        QStringList add{"release",
                        "add",
                        package,
                        "--version-code",
                        QString::number(versionCode),
                        "--version-name",
                        QStringLiteral("1.0.%1").arg(versionCode)};
        if (how == "sign-key" || how == "tampered") {
            add << "--sign-key" << keyFile;
        } else {
            // Signed apart with the release tool: of this package, or of another one.
            const QString signedFile = m_dir.filePath(QStringLiteral("signed-%1.zip").arg(versionCode));
            QVERIFY(writeAll(signedFile, how == "other-signature" ? bytes + 'x' : bytes));
            QByteArray out;
            QCOMPARE(releaseTool({"sign", signedFile, "--key", keyFile}, &out), 0);
            const QJsonObject fields = QJsonDocument::fromJson(out).object();
            add << "--signature" << fields.value("signature").toString();
            if (how == "release-tool")
                add << "--public-key" << QString::fromLatin1(publicKey); // checked before it is published
        }
        QCOMPARE(serverCommand(add), 0);
        if (how == "tampered") {
            const QString served = releases() + '/' + name;
            QByteArray changed = readAll(served);
            changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x01);
            QVERIFY(writeAll(served, changed));
        }

        const Installation in = install();
        start(in);
        Settings settings(in.ctx);
        UpdateChecker checker(in.ctx, &settings);
        const UpdateCheck check = test::waitFor(checker.checkForUpdate(true));
        QVERIFY(check.available());
        QCOMPARE(check.info().versionCode().value_or(0), versionCode);
        QVERIFY(check.info().downloadUrl().startsWith(m_base + QLatin1String(api::kUpdatePackagePrefix)));
        QVERIFY(!check.info().signature().isEmpty());

        auto *launcher = static_cast<RecordingProcessLauncher *>(in.ctx->launcher.get());
        const UpdateAttempt attempt = test::waitFor(UpdateService::performUpdate(in.ctx, check.info(), {}));
        const QString downloaded = UpdateFiles::downloadDir() + '/' + name;
        if (accepted) {
            QVERIFY2(attempt.success, qPrintable(attempt.message));
            QCOMPARE(attempt.message, QString::fromUtf8(UpdateMessages::installing));
            QCOMPARE(readAll(downloaded), bytes);
            QCOMPARE(launcher->calls.size(), 1);
            QCOMPARE(launcher->calls.at(0).arguments.last(), QDir::toNativeSeparators(downloaded));
        } else {
            QVERIFY(!attempt.success);
            QCOMPARE(attempt.message, QString::fromUtf8(UpdateMessages::verifyFailed));
            QVERIFY(!QFile::exists(downloaded));
            QVERIFY(launcher->calls.isEmpty());
        }
    }

    // Deleting the account from the program removes what the server kept of
    // it: its entries, its reports and its tokens.
    void accountDeletionReachesTheServer()
    {
        const Installation in = install();
        start(in);
        QVERIFY(mark(in, "stage_05", "5.1", 1'765'000'100'000));
        start(in); // the mark travels as an entry
        const Totals before = totals();
        in.use();
        const QString token = QCoro::waitFor(AccessService::storedToken(m_base));
        QVERIFY(!token.isEmpty());
        const HttpHeaders bearer{{QByteArray("Authorization"), "Bearer " + token.toUtf8()}};
        const QUrl pull(m_base + QLatin1String(api::kSyncPullPath));
        QCOMPARE(QCoro::waitFor(in.ctx->http->get(pull, bearer, 10000)).status, 200);

        const Result<AccountService::ServerAnswer> deleted = test::waitFor(AccountService::deleteAccount(in.ctx));
        QVERIFY(deleted.ok());
        QCOMPARE(deleted.value(), AccountService::ServerAnswer::Confirmed);

        const Totals after = totals();
        QCOMPARE(after.accounts, before.accounts - 1);
        QCOMPARE(after.entries, before.entries - 1); // its read map
        QCOMPARE(after.reports, before.reports - 1); // its one report
        QCOMPARE(QCoro::waitFor(in.ctx->http->get(pull, bearer, 10000)).status, 401);
        QCOMPARE(QCoro::waitFor(in.ctx->http->postJson(QUrl(m_base + QLatin1String(api::kSyncPushPath)),
                                                       "{\"device_id\":\"x\",\"entries\":[]}", bearer, 10000))
                     .status,
                 401);
    }
};

QTEST_GUILESS_MAIN(ContractTest)
#include "tst_contract.moc"
