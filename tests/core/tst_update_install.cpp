#include "fake_server.h"
#include "platform/app_context.h"
#include "platform/cache_folders.h"
#include "update/installer_script.h"
#include "protocol/package_signature.h"
#include "update/update_service.h"
#include "update/update_files.h"
#include "update/package_verifier.h"
#include "update/package_download.h"
#include "update/installer_handoff.h"

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pw;
using pw::test::FakeServer;
using Answer = FakeServer::Answer;

namespace {

// QCoro::waitFor needs a default-constructible result; Result has none.
template <typename T> T wait(QCoro::Task<T> task)
{
    std::optional<T> out;
    QCoro::waitFor([](QCoro::Task<T> t, std::optional<T> &o) -> QCoro::Task<void> {
        o.emplace(co_await std::move(t));
    }(std::move(task), out));
    return std::move(*out);
}

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32 *>(b.data()), n / 4);
    return b;
}

QString hexSha256(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray signWith(const QByteArray &data, const QByteArray &secretKey)
{
    PackageSignature::Stream s;
    s.addData(data.constData(), data.size());
    return s.sign(secretKey).toBase64();
}

UpdateInfo offer(const QString &url, const QString &sha256, const QString &signature = {})
{
    UpdateInfo::Fields f;
    f.available = true;
    f.versionName = QStringLiteral("1.0.30");
    f.versionCode = 30;
    f.downloadUrl = url;
    f.sha256 = sha256;
    f.signature = signature;
    return UpdateInfo(std::move(f));
}

} // namespace

class TestUpdateInstall : public QObject
{
    Q_OBJECT
  private:
    std::shared_ptr<AppContext> m_ctx;
    std::shared_ptr<RecordingProcessLauncher> m_launcher;
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_programDir;
    QString m_downloads;
    QByteArray m_package;

    void startServer()
    {
        m_server = std::make_unique<FakeServer>(FakeServer::Mode::Https);
        QVERIFY(m_server->start());
        m_ctx->http->setSslConfiguration(FakeServer::clientSslConfiguration());
    }
    Result<QString> download(const QString &url, QList<double> *progress = nullptr)
    {
        return wait(PackageDownload::downloadFile(url, [progress](double p) {
            if (progress)
                progress->append(p);
        }));
    }
    UpdateAttempt perform(const UpdateInfo &info)
    {
        return QCoro::waitFor(UpdateService::performUpdate(info, [](double) {}));
    }
    QStringList downloadedFiles() const { return QDir(m_downloads).entryList(QDir::Files | QDir::Hidden); }

  private Q_SLOTS:
    void init()
    {
        m_ctx = AppContext::makeLocal();
        m_ctx->httpSettings.downloadStartMs = 800;
        m_launcher = std::make_shared<RecordingProcessLauncher>();
        m_ctx->launcher = m_launcher;
        AppContext::install(m_ctx);
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_programDir = m_tmp->filePath(QStringLiteral("Pathwend"));
        QVERIFY(QDir().mkpath(m_programDir));
        m_downloads = m_tmp->filePath(QStringLiteral("local/pathwend-updates"));
        UpdateSetup::current() = UpdateSetup{m_programDir, m_downloads, {}, 2000};
        m_package = randomBytes(3 * 1024 * 1024 + 123, 29);
    }
    void cleanup()
    {
        m_server.reset();
        UpdateSetup::current() = UpdateSetup{};
    }

    // The file name comes from the URL's last path segment and must name a
    // file inside the download folder.
    void fileNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "https://h/dl/pathwend-30.zip"
                               << "pathwend-30.zip" << true;
        QTest::newRow("query") << "https://h/dl/p.zip?token=a/b&x=1"
                               << "p.zip" << true;
        QTest::newRow("fragment") << "https://h/dl/p.zip#part"
                                  << "p.zip" << true;
        QTest::newRow("chinese") << "https://h/dl/路径-30.zip"
                                 << "路径-30.zip" << true;
        QTest::newRow("dots inside") << "https://h/p.v30.zip"
                                     << "p.v30.zip" << true;
        QTest::newRow("ends in slash") << "https://h/dl/"
                                       << "" << false;
        QTest::newRow("only host") << "https://h"
                                   << "h" << true;
        QTest::newRow("dot dot") << "https://h/dl/.."
                                 << ".." << false;
        QTest::newRow("dot") << "https://h/dl/."
                             << "." << false;
        QTest::newRow("dot dot inside") << "https://h/dl/a..b.zip"
                                        << "a..b.zip" << false;
        QTest::newRow("backslash up") << "https://h/dl/..\\..\\evil.exe"
                                      << "..\\..\\evil.exe" << false;
        QTest::newRow("backslash") << "https://h/dl/sub\\p.zip"
                                   << "sub\\p.zip" << false;
        QTest::newRow("drive letter") << "https://h/dl/C:evil.zip"
                                      << "C:evil.zip" << false;
        QTest::newRow("drive letter lower") << "https://h/dl/d:p.zip"
                                            << "d:p.zip" << false;
        QTest::newRow("control char") << "https://h/dl/p\x01.zip"
                                      << "p\x01.zip" << false;
        QTest::newRow("newline") << "https://h/dl/p\n.zip"
                                 << "p\n.zip" << false;
        QTest::newRow("delete char") << "https://h/dl/p\x7f.zip"
                                     << "p\x7f.zip" << false;
        QTest::newRow("CON") << "https://h/dl/CON"
                             << "CON" << false;
        QTest::newRow("con.zip") << "https://h/dl/con.zip"
                                 << "con.zip" << false;
        QTest::newRow("nul.tar.gz") << "https://h/dl/nul.tar.gz"
                                    << "nul.tar.gz" << false;
        QTest::newRow("Aux") << "https://h/dl/Aux"
                             << "Aux" << false;
        QTest::newRow("PRN") << "https://h/dl/PRN.zip"
                             << "PRN.zip" << false;
        QTest::newRow("COM1") << "https://h/dl/COM1.zip"
                              << "COM1.zip" << false;
        QTest::newRow("lpt9") << "https://h/dl/lpt9"
                              << "lpt9" << false;
        QTest::newRow("CON space") << "https://h/dl/CON .zip"
                                   << "CON .zip" << false;
        QTest::newRow("console is fine") << "https://h/dl/console.zip"
                                         << "console.zip" << true;
        QTest::newRow("COM10 is fine") << "https://h/dl/COM10.zip"
                                       << "COM10.zip" << true;
        QTest::newRow("encoded slash stays text") << "https://h/dl/a%2Fb.zip"
                                                  << "a%2Fb.zip" << true;
        QTest::newRow("encoded dots") << "https://h/dl/%2E%2E%2F..%2Fx"
                                      << "%2E%2E%2F..%2Fx" << false;
    }
    void fileNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(UpdateFiles::_fileNameFromUrl(url), name);
        QCOMPARE(UpdateFiles::isSafeFileName(name), safe);
        if (!safe) {
            // Refused before any request; nothing written anywhere.
            startServer();
            const QString served = m_server->baseUrl() + url.mid(QStringLiteral("https://h").size());
            QVERIFY(!download(served).ok());
            QCOMPARE(m_server->requests().size(), 0);
            QVERIFY(downloadedFiles().isEmpty());
        }
    }

    // Streamed to disk, with progress per chunk only when a length was announced.
    void downloads_data()
    {
        QTest::addColumn<bool>("announce");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("savedAs");
        QTest::newRow("with length") << true << "/dl/pathwend-30.zip"
                                     << "pathwend-30.zip";
        QTest::newRow("without length") << false << "/dl/pathwend-30.zip"
                                        << "pathwend-30.zip";
        QTest::newRow("query string") << true << "/dl/pathwend-30.zip?sig=abc/def&e=1"
                                      << "pathwend-30.zip";
    }
    void downloads()
    {
        QFETCH(bool, announce);
        QFETCH(QString, path);
        QFETCH(QString, savedAs);
        startServer();
        QList<QByteArray> chunks;
        for (qsizetype at = 0; at < m_package.size(); at += 256 * 1024)
            chunks.append(m_package.mid(at, 256 * 1024));
        m_server->setAnswer(QStringLiteral("/dl/pathwend-30.zip"), Answer::streamed(chunks, 5, announce));
        // An older file of the same name is replaced.
        QVERIFY(UpdateFiles::_prepareDownloadDir().ok());
        {
            QFile old(QDir(m_downloads).filePath(savedAs));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(10 * 1024 * 1024, 'x'));
        }

        QList<double> progress;
        const Result<QString> file = download(m_server->baseUrl() + path, &progress);
        QVERIFY2(file.ok(), qPrintable(file.error()));
        QCOMPARE(QFileInfo(file.value()).fileName(), savedAs);
        QCOMPARE(QFileInfo(file.value()).absolutePath(), QFileInfo(m_downloads).absoluteFilePath());
        QCOMPARE(readAll(file.value()), m_package);
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(!m_server->requests().constFirst().hasHeader("Authorization"));
        if (announce) {
            QVERIFY(progress.size() >= 2);
            for (qsizetype i = 1; i < progress.size(); ++i)
                QVERIFY(progress.at(i) > progress.at(i - 1));
            QVERIFY(progress.constFirst() > 0.0);
            QCOMPARE(progress.constLast(), 1.0);
        } else {
            QVERIFY(progress.isEmpty());
        }
    }

    // Every way a download fails leaves no file behind.
    void downloadFailures_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("breakOff");
        Answer stall = Answer::streamed({QByteArray(64 * 1024, 'a'), QByteArray(64 * 1024, 'b')}, 5, true);
        stall.stallAfterChunks = true;
        QTest::newRow("status 404") << Answer::code(404, "missing") << false;
        QTest::newRow("status 500") << Answer::code(500) << false;
        QTest::newRow("status 206") << Answer::code(206, "part") << false;
        QTest::newRow("no response") << Answer::noAnswer() << false;
        QTest::newRow("body breaks off") << stall << true;
        QTest::newRow("body stalls") << stall << false;
    }
    void downloadFailures()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, breakOff);
        startServer();
        m_server->setAnswer(QStringLiteral("/dl/p.zip"), answer);
        FakeServer *server = m_server.get();
        bool broken = false;
        const Result<QString> file =
            wait(PackageDownload::downloadFile(m_server->baseUrl() + QStringLiteral("/dl/p.zip"), [&](double) {
                if (breakOff && !broken) {
                    broken = true;
                    const auto sockets = server->findChildren<QTcpSocket *>();
                    QTimer::singleShot(50, server, [sockets] {
                        for (QTcpSocket *s : sockets)
                            s->abort();
                    });
                }
            }));
        QVERIFY(!file.ok());
        QVERIFY(downloadedFiles().isEmpty());
        if (breakOff)
            QVERIFY(broken);
    }

    void downloadFolder()
    {
        QVERIFY(!QFileInfo::exists(m_downloads));
        QCOMPARE(UpdateFiles::_prepareDownloadDir().valueOr({}), m_downloads);
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(m_downloads).permissions() & (ownerOnly | others), ownerOnly);
        // A folder left with wider rights is narrowed.
        QVERIFY(QFile::setPermissions(m_downloads, ownerOnly | others));
        QVERIFY(UpdateFiles::_prepareDownloadDir().ok());
        QCOMPARE(QFileInfo(m_downloads).permissions() & (ownerOnly | others), ownerOnly);
        // A link in its place, or a file, is not used.
        QVERIFY(QDir(m_downloads).removeRecursively());
        QVERIFY(QFile::link(m_tmp->path(), m_downloads));
        QVERIFY(!UpdateFiles::_prepareDownloadDir().ok());
        QVERIFY(QFile::remove(m_downloads));
        QFile f(m_downloads);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(!UpdateFiles::_prepareDownloadDir().ok());
        // Without a set folder: the app-local data folder's "pathwend-updates".
        UpdateSetup::current().downloadDir.clear();
        QCOMPARE(QFileInfo(UpdateFiles::downloadDir()).fileName(), QStringLiteral("pathwend-updates"));
    }

    void sha256()
    {
        const QString path = m_tmp->filePath(QStringLiteral("pkg.zip"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_package);
        f.close();
        const QString digest = hexSha256(m_package);
        QCOMPARE(wait(PackageVerifier::sha256Of(path)).valueOr({}), digest);

        const auto verify = [&](const QString &file, const QString &expected) {
            return QCoro::waitFor(PackageVerifier::verifySha256(file, expected));
        };
        QVERIFY(verify(path, digest));
        QVERIFY(verify(path, digest.toUpper()));
        QVERIFY(!verify(path, QString()));
        QVERIFY(!verify(path, QStringLiteral("")));
        QVERIFY(!verify(path, QLatin1Char(' ') + digest));
        QVERIFY(!verify(path, digest + QLatin1Char('\n')));
        QVERIFY(!verify(path, hexSha256("other")));
        QVERIFY(!verify(m_tmp->filePath(QStringLiteral("missing.zip")), digest));
        QVERIFY(!wait(PackageVerifier::sha256Of(m_tmp->filePath(QStringLiteral("missing.zip")))).ok());
        // An empty file has the well-known digest.
        QFile e(m_tmp->filePath(QStringLiteral("empty")));
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.close();
        QCOMPARE(wait(PackageVerifier::sha256Of(e.fileName())).valueOr({}),
                 QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    }

    // The chain from URL to installer, with each outcome's message.
    void performUpdate_data()
    {
        QTest::addColumn<QString>("url");    // the server: %1 over http, %2 its base, %3 host:port
        QTest::addColumn<QString>("sha256"); // "good": the package's digest
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("fileKept");

        const QString good = QStringLiteral("good");
        QTest::newRow("empty URL") << "" << good << text(UpdateMessages::emptyUrl) << 0 << false;
        QTest::newRow("http refused") << "http://127.0.0.1:1/dl/p.zip" << good << text(UpdateMessages::insecureUrl) << 0
                                      << false;
        QTest::newRow("http to the server refused")
            << "%1/dl/p.zip" << good << text(UpdateMessages::insecureUrl) << 0 << false;
        QTest::newRow("ftp refused") << "ftp://h/p.zip" << good << text(UpdateMessages::insecureUrl) << 0 << false;
        QTest::newRow("capital HTTPS passes")
            << "HTTPS://%3/dl/p.zip" << good << text(UpdateMessages::installing) << 1 << true;
        QTest::newRow("installs") << "%2/dl/p.zip" << good << text(UpdateMessages::installing) << 1 << true;
        QTest::newRow("upper-case digest") << "%2/dl/p.zip"
                                           << "GOOD" << text(UpdateMessages::installing) << 1 << true;
        QTest::newRow("URL ends in slash") << "%2/dl/" << good << text(UpdateMessages::downloadFailed) << 0 << false;
        QTest::newRow("missing file: 404")
            << "%2/dl/none.zip" << good << text(UpdateMessages::downloadFailed) << 1 << false;
        QTest::newRow("hostile name") << "%2/dl/CON" << good << text(UpdateMessages::downloadFailed) << 0 << false;
        QTest::newRow("digest differs") << "%2/dl/p.zip" << hexSha256("x") << text(UpdateMessages::verifyFailed) << 1
                                        << false;
        QTest::newRow("no digest") << "%2/dl/p.zip"
                                   << "" << text(UpdateMessages::verifyFailed) << 1 << false;
    }
    void performUpdate()
    {
        QFETCH(QString, url);
        QFETCH(QString, sha256);
        QFETCH(QString, message);
        QFETCH(int, requests);
        QFETCH(bool, fileKept);
        startServer();
        m_server->setAnswer(QStringLiteral("/dl/p.zip"), Answer::code(200, m_package));
        const QString host = m_server->baseUrl().mid(QStringLiteral("https://").size());
        url.replace(QStringLiteral("%1"), QStringLiteral("http://") + host);
        url.replace(QStringLiteral("%2"), m_server->baseUrl());
        url.replace(QStringLiteral("%3"), host);
        if (sha256 == u"good")
            sha256 = hexSha256(m_package);
        else if (sha256 == u"GOOD")
            sha256 = hexSha256(m_package).toUpper();

        const UpdateAttempt r = perform(offer(url, sha256));
        QCOMPARE(r.message, message);
        QCOMPARE(r.success, message == text(UpdateMessages::installing));
        QCOMPARE(m_server->requests().size(), requests);
        QCOMPARE(downloadedFiles(), fileKept ? QStringList{QStringLiteral("p.zip")} : QStringList{});
        QCOMPARE(m_launcher->calls.size(), r.success ? 1 : 0);
    }

    // The installer as written and started: the script byte for byte, and
    // the six arguments in order.
    void installer()
    {
        QFile expectedFile(QStringLiteral(PATHWEND_SOURCE_DIR "/tests/core/data/updater.ps1"));
        QVERIFY(expectedFile.open(QIODevice::ReadOnly));
        const QByteArray expected = expectedFile.readAll();
        QCOMPARE(QByteArray(kInstallerScript), expected);

        // An older script is replaced.
        const QString script = QDir(m_programDir).filePath(QStringLiteral("updater.ps1"));
        {
            QFile old(script);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("Start-Sleep 2\r\nold script with more text than the new one has, by far............" +
                      QByteArray(4096, '#'));
        }
        const QString package = m_tmp->filePath(QStringLiteral("pathwend-30.zip"));
        const UpdateAttempt r = InstallerHandoff::applyWindows(package);
        QVERIFY(r.success);
        QCOMPARE(r.message, text(UpdateMessages::installing));
        QCOMPARE(readAll(script), expected);
        QVERIFY(!expected.contains('\r'));
        QVERIFY(expected.endsWith("}\n"));
        for (const char c : expected)
            QVERIFY2(uchar(c) < 0x80, "the script must stay ASCII for Windows PowerShell 5.1");

        QCOMPARE(m_launcher->calls.size(), 1);
        const auto &call = m_launcher->calls.constFirst();
        QCOMPARE(call.program, QStringLiteral("powershell.exe"));
        QCOMPARE(call.arguments,
                 (QStringList{"-ExecutionPolicy", "Bypass", "-File", QDir::toNativeSeparators(script),
                              QDir::toNativeSeparators(m_programDir), QDir::toNativeSeparators(package)}));
    }

    void installerFailures()
    {
        const QString package = m_tmp->filePath(QStringLiteral("p.zip"));
        // The launcher refuses at once.
        m_launcher->result = false;
        UpdateAttempt r = InstallerHandoff::applyWindows(package);
        QVERIFY(!r.success);
        QCOMPARE(r.message, text(UpdateMessages::launcherFailed));
        // This machine has no PowerShell: the real launcher fails at once.
        m_ctx->launcher = std::make_shared<SystemProcessLauncher>();
        r = InstallerHandoff::applyWindows(package);
        QVERIFY(!r.success);
        QCOMPARE(r.message, text(UpdateMessages::launcherFailed));
        // The script cannot be written: nothing is started.
        auto recording = std::make_shared<RecordingProcessLauncher>();
        m_ctx->launcher = recording;
        UpdateSetup::current().programDir = m_tmp->filePath(QStringLiteral("no/such/folder"));
        r = InstallerHandoff::applyWindows(package);
        QCOMPARE(r.message, text(UpdateMessages::launcherFailed));
        QVERIFY(recording->calls.isEmpty());
    }

    // With a public key built in, the package must carry a valid signature of
    // that key; anything else is a failed verification and the file goes.
    void signatures_data()
    {
        QTest::addColumn<bool>("keyBuiltIn");
        QTest::addColumn<QString>("signature"); // "good", "other key", "tampered" or literal
        QTest::addColumn<bool>("installs");
        QTest::newRow("key, good signature") << true << "good" << true;
        QTest::newRow("key, other key's signature") << true << "other key" << false;
        QTest::newRow("key, signature of other bytes") << true << "tampered" << false;
        QTest::newRow("key, no signature") << true << "" << false;
        QTest::newRow("key, not base64") << true << "!!not base64!!" << false;
        QTest::newRow("key, short signature") << true << "c2hvcnQ=" << false;
        QTest::newRow("no key, no signature") << false << "" << true;
        QTest::newRow("no key, any signature") << false << "!!" << true;
    }
    void signatures()
    {
        QFETCH(bool, keyBuiltIn);
        QFETCH(QString, signature);
        QFETCH(bool, installs);
        const auto keys = PackageSignature::generateKeyPair();
        const auto otherKeys = PackageSignature::generateKeyPair();
        QCOMPARE(keys.publicKey.size(), 32);
        if (keyBuiltIn)
            UpdateSetup::current().publicKeyBase64 = keys.publicKey.toBase64();
        if (signature == u"good")
            signature = QString::fromLatin1(signWith(m_package, keys.secretKey));
        else if (signature == u"other key")
            signature = QString::fromLatin1(signWith(m_package, otherKeys.secretKey));
        else if (signature == u"tampered")
            signature = QString::fromLatin1(signWith(m_package + "!", keys.secretKey));

        startServer();
        m_server->setAnswer(QStringLiteral("/dl/p.zip"), Answer::code(200, m_package));
        const UpdateAttempt r =
            perform(offer(m_server->baseUrl() + QStringLiteral("/dl/p.zip"), hexSha256(m_package), signature));
        QCOMPARE(r.message, text(installs ? UpdateMessages::installing : UpdateMessages::verifyFailed));
        QCOMPARE(downloadedFiles().size(), installs ? 1 : 0);
        QCOMPARE(m_launcher->calls.size(), installs ? 1 : 0);
    }

    // A package whose bytes were changed on the way (digest announced for
    // the original) is refused and removed even without a key.
    void tamperedPackage()
    {
        startServer();
        QByteArray tampered = m_package;
        tampered[1000] = char(tampered[1000] ^ 0x20);
        m_server->setAnswer(QStringLiteral("/dl/p.zip"), Answer::code(200, tampered));
        const UpdateAttempt r = perform(offer(m_server->baseUrl() + QStringLiteral("/dl/p.zip"), hexSha256(m_package)));
        QCOMPARE(r.message, text(UpdateMessages::verifyFailed));
        QVERIFY(downloadedFiles().isEmpty());
        QVERIFY(m_launcher->calls.isEmpty());
    }

    // Hostile offers from the check to the installer: each ends with nothing
    // installed and no file left in the download folder.
    void hostileOffers_data()
    {
        QTest::addColumn<bool>("checkOverHttp");
        QTest::addColumn<qint64>("sizeBytes"); // -1: not announced
        QTest::addColumn<int>("delivery");     // 0 whole, 1 chunked without a length, 2 a trickle
        QTest::addColumn<bool>("installs");
        const qint64 size = 3 * 1024 * 1024 + 123;
        QTest::newRow("check over http, no key") << true << size << 0 << false;
        QTest::newRow("longer than size_bytes, length announced") << false << size - 1 << 0 << false;
        QTest::newRow("longer than size_bytes, no length") << false << size / 2 << 1 << false;
        QTest::newRow("a trickle") << false << size << 2 << false;
        QTest::newRow("sound offer installs") << false << size << 1 << true;
        QTest::newRow("sound offer without size_bytes") << false << qint64(-1) << 0 << true;
    }
    void hostileOffers()
    {
        QFETCH(bool, checkOverHttp);
        QFETCH(qint64, sizeBytes);
        QFETCH(int, delivery);
        QFETCH(bool, installs);
        startServer(); // serves the package over https
        FakeServer checkServer(checkOverHttp ? FakeServer::Mode::Http : FakeServer::Mode::Https);
        QVERIFY(checkServer.start());
        QVERIFY(m_ctx->prefs->setString("api_base_url", checkServer.baseUrl()));
        std::static_pointer_cast<MemorySecureStore>(m_ctx->secure)->values.insert("device_id", "d");
        // A window short enough for a test; the trickle brings 1 KB every 20 ms.
        UpdateSetup::current().progressWindowMs = 300;

        QList<QByteArray> chunks;
        const qsizetype piece = delivery == 2 ? 1024 : 256 * 1024;
        for (qsizetype at = 0; at < m_package.size(); at += piece)
            chunks.append(m_package.mid(at, piece));
        m_server->setAnswer(QStringLiteral("/dl/p.zip"), delivery == 0
                                                             ? Answer::code(200, m_package)
                                                             : Answer::streamed(chunks, delivery == 2 ? 20 : 1, false));
        nlohmann::json latest = {{"version_code", 30},
                                 {"download_url", (m_server->baseUrl() + QStringLiteral("/dl/p.zip")).toStdString()},
                                 {"sha256", hexSha256(m_package).toStdString()}};
        if (sizeBytes >= 0)
            latest["size_bytes"] = sizeBytes;
        const nlohmann::json answer = {{"update_available", true}, {"latest", latest}};
        checkServer.setAnswer(QStringLiteral("/api/v1/update/check"),
                              Answer::json(QByteArray::fromStdString(answer.dump())));

        const UpdateCheck check = QCoro::waitFor(UpdateChecker::checkForUpdate(true));
        QCOMPARE(check.available(), !checkOverHttp);
        if (check.available()) {
            const UpdateAttempt r = perform(check.info());
            QCOMPARE(r.message, text(installs ? UpdateMessages::installing : UpdateMessages::downloadFailed));
        }
        QCOMPARE(m_launcher->calls.size(), installs ? 1 : 0);
        QCOMPARE(downloadedFiles(), installs ? QStringList{QStringLiteral("p.zip")} : QStringList{});
    }

    // Packages left from an earlier run (a failed update, one the installer
    // never took) are removed at start; the folder itself stays.
    void leftoverPackagesCleared()
    {
        QVERIFY(UpdateFiles::_prepareDownloadDir().ok());
        for (const char *name : {"p.zip", "pathwend-30.zip.zip"}) {
            QFile f(QDir(m_downloads).filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("partial");
        }
        QVERIFY(UpdateFiles::clearDownloads().ok());
        QVERIFY(downloadedFiles().isEmpty());
        QVERIFY(QFileInfo(m_downloads).isDir());
        // "清除缓存" and the download name the same folder.
        UpdateSetup::current().downloadDir.clear();
        QCOMPARE(CacheFolders::forThisProgram().updateDownloads, UpdateFiles::downloadDir());
    }
};

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "tst_update_install.moc"
