// An update package of 200 MB from a loopback HTTPS server: the program's
// download, digest and signature check (performUpdate, up to the hand-off to
// a recording launcher) against `curl` fetching the same file
// plus `sha256sum` on it, in the same run. Targets: the program within 1.5x of
// curl + sha256sum; the program's peak memory grows by less than 32 MB.
//
// The server is this binary started again with --serve (a separate process,
// so its buffers do not count for the program's memory). It streams the file
// from disk with the test certificate.

#include "platform/app_context.h"
#include "protocol/package_signature.h"
#include "update/update_service.h"
#include "update/update_files.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

using namespace pw;

namespace {

// Exactly 200 blocks of 1 MiB. Setup writes whole blocks only, so a size that is not a multiple of
// 1 MiB would give a file larger than this.
constexpr qint64 kPackageBytes = 200LL * 1024 * 1024;
const QString kCertDir = QStringLiteral(PATHWEND_SOURCE_DIR "/tests/support/certs");

// A file that cannot be opened reads as empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- the server process ----

class FileServer : public QTcpServer
{
  public:
    explicit FileServer(QString file) : m_file(std::move(file))
    {
        m_cert = QSslCertificate(readFile(kCertDir + QStringLiteral("/server.pem")), QSsl::Pem);
        m_key = QSslKey(readFile(kCertDir + QStringLiteral("/server.key")), QSsl::Rsa, QSsl::Pem);
    }

  protected:
    // Replaces the plain socket QTcpServer would make with a TLS one. All state of a connection
    // hangs on its socket, so several can be served at once.
    void incomingConnection(qintptr fd) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_cert);
        socket->setPrivateKey(m_key);
        // A child of the socket, so it is closed and freed along with the connection.
        auto *file = new QFile(m_file, socket);
        // The request may arrive in pieces. The buffer is shared because the handler below goes on
        // using it after this function has returned.
        auto request = std::make_shared<QByteArray>();
        // Runs once when the reply starts and again whenever the socket has sent something. Data
        // waits first as plain bytes, then as encrypted ones, so both counts are added. A 1 MiB
        // block is added only while they are below 4 MiB, which keeps the queue under about 5 MiB
        // instead of the whole 200.
        auto pump = [socket, file] {
            // Keep a few MB queued; read the file as the socket drains.
            while (socket->encryptedBytesToWrite() + socket->bytesToWrite() < (4 << 20) && !file->atEnd()) {
                const QByteArray block = file->read(1 << 20);
                // An empty block before the end means the read failed; without the break the loop
                // would spin, as the queue would not grow.
                if (block.isEmpty())
                    break;
                socket->write(block);
            }
            // The reply is over only when the file is read through and both queues have drained.
            if (file->atEnd() && socket->bytesToWrite() == 0 && socket->encryptedBytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QSslSocket::readyRead, socket, [socket, file, request, pump] {
            request->append(socket->readAll());
            // Waits for the blank line that ends the request headers. An open file means the reply
            // has begun, so later bytes do not start a second one.
            if (!request->contains("\r\n\r\n") || file->isOpen())
                return;
            if (!file->open(QIODevice::ReadOnly)) {
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            // The path asked for is not looked at: every request gets the same file.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " +
                          QByteArray::number(file->size()) + "\r\nConnection: close\r\n\r\n");
            pump();
        });
        // The TLS handshake also sends encrypted bytes, before any request has come; the file is
        // not open then, so nothing is pumped.
        connect(socket, &QSslSocket::encryptedBytesWritten, socket, [file, pump] {
            if (file->isOpen())
                pump();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

  private:
    QString m_file;
    QSslCertificate m_cert;
    QSslKey m_key;
};

// Reads argv[2] unchecked; main comes here only with at least three arguments.
int serve(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FileServer server(QString::fromLocal8Bit(argv[2]));
    // Port 0 lets the system pick a free port, which is why it has to be reported to the parent.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    std::printf("PORT %d\n", int(server.serverPort()));
    // Output to a pipe is held in a buffer. Without the flush the parent would wait for the port
    // line until its timeout.
    std::fflush(stdout);
    return app.exec();
}

// ---- the measuring process ----

qint64 statusKb(const char *field)
{
    // A line looks like "VmHWM:    51200 kB". The field is passed with its colon; cutting it off,
    // trimming and taking the first word leaves 51200. The result is -1 if the file or the field
    // is missing.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Lets VmHWM start again from the current resident size.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The package, its digest, signature and key, and the server process, shared by all runs. The
// constructor returns early when a step fails and leaves ok false. The destructor body stops the
// server before the members go, so the directory is removed only after that.
struct Setup
{
    QTemporaryDir dir;
    QString package;
    QString sha256;
    QString signature;
    QByteArray publicKey;
    QProcess server;
    int port = 0;
    bool ok = false;

    Setup()
    {
        package = dir.filePath(QStringLiteral("pathwend-30.zip"));
        QFile f(package);
        if (!f.open(QIODevice::WriteOnly))
            return;
        // A fixed seed gives the same package contents on every run.
        QRandomGenerator gen(29);
        QCryptographicHash sha(QCryptographicHash::Sha256);
        PackageSignature::Stream signer;
        const auto keys = PackageSignature::generateKeyPair();
        QByteArray block(1 << 20, Qt::Uninitialized);
        // Each block is written, hashed and fed to the signer in turn, so the whole package is
        // never held in memory.
        for (qint64 done = 0; done < kPackageBytes; done += block.size()) {
            // fillRange counts 32-bit words: 1,048,576 bytes are 262,144 of them.
            gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            f.write(block);
            sha.addData(block);
            signer.addData(block.constData(), block.size());
        }
        // Flushes the last bytes, so the server started below finds the complete file.
        f.close();
        sha256 = QString::fromLatin1(sha.result().toHex());
        signature = QString::fromLatin1(signer.sign(keys.secretKey).toBase64());
        publicKey = keys.publicKey.toBase64();

        server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), package});
        if (!server.waitForStarted(10000) || !server.waitForReadyRead(10000))
            return;
        const QByteArray line = server.readLine().trimmed();
        // "PORT 43210" gives 43210; any other line gives 0 and leaves ok false.
        port = line.startsWith("PORT ") ? line.mid(5).toInt() : 0;
        ok = port > 0;
    }
    ~Setup()
    {
        // The server runs its event loop until it is killed.
        server.kill();
        server.waitForFinished(3000);
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/pathwend-30.zip").arg(port); }
};

// Built on first use, not at program start: it asks for the application's file path, which needs
// the QCoreApplication that main creates.
Setup &setup()
{
    static Setup s;
    return s;
}

// curl + sha256sum, one after the other, as a shell would run them.
double curlAndSha256sum(const QString &out, QString *digest)
{
    QElapsedTimer t;
    t.start();
    const int curl = QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--cacert"),
                                                                kCertDir + QStringLiteral("/ca.pem"),
                                                                QStringLiteral("-o"), out, setup().url()});
    QProcess sum;
    sum.start(QStringLiteral("sha256sum"), {out});
    // -1 waits without a time limit.
    sum.waitForFinished(-1);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    *digest = QString::fromLatin1(sum.readAllStandardOutput().left(64));
    // A failed curl is reported as -1; a failed sha256sum shows up as a digest that does not
    // match.
    return curl == 0 ? ms : -1;
}

void BM_DownloadAndVerify200MB(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ok) {
        state.SkipWithError("loopback HTTPS server did not start");
        return;
    }
    auto ctx = AppContext::makeLocal();
    // The test authority is added to a copy of the default settings and given to this context's
    // HTTP client alone, so that it accepts the loopback server's certificate.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(QSslCertificate::fromPath(kCertDir + QStringLiteral("/ca.pem")));
    ctx->http->setSslConfiguration(ssl);
    AppContext::install(ctx);
    const QString curlOut = s.dir.filePath(QStringLiteral("curl.zip"));
    UpdateSetup::current().downloadDir = s.dir.filePath(QStringLiteral("pathwend-updates"));
    // Argument 1: a public key is built in, so the signature is checked too.
    UpdateSetup::current().publicKeyBase64 = state.range(0) ? s.publicKey : QByteArray();
    UpdateSetup::current().programDir = s.dir.path(); // the installer script goes here; nothing is started

    // Warm the page cache for both sides alike.
    QString digest;
    curlAndSha256sum(curlOut, &digest);

    for (auto _ : state) {
        const double curlMs = curlAndSha256sum(curlOut, &digest);
        QFile::remove(curlOut);

        // The peak is reset before the baseline is read, so that what came earlier does not count
        // as growth.
        if (!resetPeak())
            state.SkipWithError("cannot reset the peak memory counter");
        const qint64 rssBeforeKb = statusKb("VmRSS:");
        QElapsedTimer t;
        t.start();
        int progressCalls = 0;
        UpdateInfo::Fields offer;
        offer.available = true;
        offer.downloadUrl = s.url();
        offer.sha256 = s.sha256;
        offer.signature = s.signature;
        const UpdateAttempt attempt =
            QCoro::waitFor(UpdateService::performUpdate(ctx, UpdateInfo(offer), [&](double) { ++progressCalls; }));
        const bool verified = attempt.success;
        const double appMs = double(t.nsecsElapsed()) / 1e6;
        // Read straight after the update, before later work can raise the peak.
        const qint64 peakKb = statusKb("VmHWM:");
        // Only the program's own span counts as the benchmark's time, in seconds; the curl time
        // goes into a counter.
        state.SetIterationTime(appMs / 1000.0);

        if (curlMs < 0 || digest != s.sha256)
            state.SkipWithError("curl or sha256sum failed");
        if (!verified)
            state.SkipWithError("the program's download did not verify");
        state.counters["app_ms"] = appMs;
        state.counters["curl_sha256sum_ms"] = curlMs;
        // 900 ms against 600 ms gives 1.5, just at the target.
        state.counters["ratio"] = appMs / curlMs;
        state.counters["peak_growth_MiB"] = double(peakKb - rssBeforeKb) / 1024.0;
        state.counters["progress_calls"] = progressCalls;
        // Clears the 200 MB download, so the next run does not find it there.
        QDir(UpdateFiles::downloadDir()).removeRecursively();
    }
}
// One iteration is one full download. Each of the two variants, unsigned and signed, is run three
// times.
BENCHMARK(BM_DownloadAndVerify200MB)
    ->ArgName("signed")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Checked before anything else: the server makes its own QCoreApplication, and a process may
    // have only one.
    if (argc >= 3 && std::strcmp(argv[1], "--serve") == 0)
        return serve(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
