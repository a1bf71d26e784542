/*
 * Gives update tests a private world per test: setUp() makes a local context with a recording
 * launcher, temporary folders and a package of random bytes, and points the process-wide
 * UpdateSetup at those folders. startServer() comes after it, since it changes that context's HTTP
 * client. The free functions build offers, digests and signatures, and wait() and perform() run
 * coroutines to their end so that tests read as plain sequential code.
 */
#pragma once

// What the update download and install tests share: an HTTPS server, a
// program folder and a download folder of their own, a recorded launcher.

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

namespace update_test {

// QCoro::waitFor needs a default-constructible result; Result has none.
template <typename T> T wait(QCoro::Task<T> task)
{
    std::optional<T> out;
    // The lambda captures nothing on purpose: coroutine parameters are kept in the coroutine's
    // frame, while captures would vanish with the temporary lambda. The reference to out stays
    // valid because waitFor() returns only when the task is done.
    QCoro::waitFor([](QCoro::Task<T> t, std::optional<T> &o) -> QCoro::Task<void> {
        o.emplace(co_await std::move(t));
    }(std::move(task), out));
    return std::move(*out);
}

inline QString text(const char *utf8) { return QString::fromUtf8(utf8); }

inline QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32 *>(b.data()), n / 4);
    return b;
}

inline QString hexSha256(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// A file that cannot be opened gives the same empty result as an empty file.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray signWith(const QByteArray &data, const QByteArray &secretKey)
{
    PackageSignature::Stream s;
    s.addData(data.constData(), data.size());
    return s.sign(secretKey).toBase64();
}

// The announced size is left at its default; tests that need one go through a real check.
inline UpdateInfo offer(const QString &url, const QString &sha256, const QString &signature = {})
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

} // namespace update_test

using namespace update_test;

class UpdateTestFixture : public QObject
{
  protected:
    std::shared_ptr<AppContext> m_ctx;
    std::shared_ptr<RecordingProcessLauncher> m_launcher;
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_programDir;
    QString m_downloads;
    QByteArray m_package;

    // QVERIFY in a helper returns from the helper alone: a failed start is recorded, but the
    // calling test goes on.
    void startServer()
    {
        m_server = std::make_unique<FakeServer>(FakeServer::Mode::Https);
        QVERIFY(m_server->start());
        m_ctx->http->setSslConfiguration(FakeServer::clientSslConfiguration());
    }
    Result<QString> download(const QString &url, QList<double> *progress = nullptr)
    {
        // The pointer captured here may be null, and it outlives its use because wait() blocks
        // until the download ends.
        return wait(PackageDownload::downloadFile(m_ctx, url, [progress](double p) {
            if (progress)
                progress->append(p);
        }));
    }
    UpdateAttempt perform(const UpdateInfo &info)
    {
        UpdateService updates(m_ctx);
        return QCoro::waitFor(updates.performUpdate(info, [](double) {}));
    }
    // Hidden files are listed too, so a leftover under a dotted name is noticed. A folder that
    // does not exist gives an empty list.
    QStringList downloadedFiles() const { return QDir(m_downloads).entryList(QDir::Files | QDir::Hidden); }

    void setUp()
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
        // Named but not created here, unlike the program folder.
        m_downloads = m_tmp->filePath(QStringLiteral("local/pathwend-updates"));
        UpdateSetup::current() = UpdateSetup{m_programDir, m_downloads, {}, 2000};
        m_package = randomBytes(3 * 1024 * 1024 + 123, 29);
    }
    void tearDown()
    {
        m_server.reset();
        UpdateSetup::current() = UpdateSetup{};
    }
};
