// pathwend-server: the operator's server and its operator commands.
//
//   pathwend-server serve [--config FILE] [--address A] [--port P] [--database D] [--releases DIR]
//                         [--tls-cert F --tls-key F] [--public-url URL] [--token-days N]
//                         [--max-body BYTES] [--log -|off|FILE] [--threads N]
//                         [--max-connections N] [--max-connections-per-address N]
//                         [--idle-timeout SECONDS] [--request-deadline SECONDS]
//                         [--db-timeout-ms MS] [--reuse-port]
//   pathwend-server release add FILE --platform P --version-code N --version-name S
//                         [--notes TEXT] [--force] [--sign-key FILE | --signature B64]
//                         [--public-key B64] [--url URL] [--replace]
//   pathwend-server release list
//   pathwend-server accounts list | link DEVICE_ID OTHER_DEVICE_ID | delete ID
//   pathwend-server stats
//
// The database is --database or $PATHWEND_DATABASE: a SQLite file path
// (default pathwend-server.sqlite) or a postgresql:// URL.

#include "api.h"
#include "config_file.h"
#include "http_server.h"
#include "protocol/package_file.h"
#include "store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kDefaultDatabase = QStringLiteral("pathwend-server.sqlite");

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

QString isoTime(qint64 ms)
{
    return ms <= 0 ? QStringLiteral("-") : QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

void addCommonOptions(QCommandLineParser &p)
{
    p.addOption({"database",
                 "SQLite file or postgresql:// URL (default $PATHWEND_DATABASE or " + kDefaultDatabase + ").",
                 "database"});
    p.addOption(
        {"releases", "Folder of release packages served by the server (default: releases).", "dir", "releases"});
    p.addHelpOption();
}

QString databaseLocation(const QCommandLineParser &p)
{
    if (p.isSet("database"))
        return p.value("database");
    const QString env = qEnvironmentVariable("PATHWEND_DATABASE");
    return env.isEmpty() ? kDefaultDatabase : env;
}

std::unique_ptr<Database> openDatabase(const QCommandLineParser &p)
{
    QString error;
    std::unique_ptr<Database> db = Database::open(databaseLocation(p), &error);
    if (!db)
        err() << "pathwend-server: cannot open the database: " << error << Qt::endl;
    return db;
}

// Parses `args` (the words after the command) or prints the problem.
bool parse(QCommandLineParser &p, QStringList args, const QString &command)
{
    args.prepend(QStringLiteral("pathwend-server ") + command);
    if (!p.parse(args)) {
        err() << "pathwend-server " << command << ": " << p.errorText() << Qt::endl;
        return false;
    }
    if (p.isSet("help")) {
        out() << p.helpText();
        out().flush();
        ::exit(0);
    }
    return true;
}

// One JSON line per answered request: never the query (it carries the device
// id), a header or a body. Lines are queued and written by a thread of their
// own, so a reader that stops reading the log never holds up a request: once
// the queue is full, lines are dropped and counted, and the count is written
// when the writer catches up.
class AccessLog
{
  public:
    static constexpr std::size_t kQueueLines = 8192;

    explicit AccessLog(const QString &target)
    {
        if (target == "off")
            return;
        if (target == "-" || target.isEmpty()) {
            fd_ = STDOUT_FILENO;
        } else {
            path_ = target;
            fd_ = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
            ownFd_ = fd_ >= 0;
        }
        if (fd_ >= 0)
            writer_ = std::thread([this] { run(); });
    }
    ~AccessLog()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (writer_.joinable())
            writer_.join();
        if (ownFd_)
            ::close(fd_);
    }
    [[nodiscard]] bool failed() const { return fd_ < 0 && !path_.isEmpty(); }
    [[nodiscard]] std::uint64_t dropped() const { return droppedTotal_.load(); }

    void write(const HttpRequest &r, const HttpResponse &resp, qint64 bytes, double ms)
    {
        if (fd_ < 0)
            return;
        nlohmann::ordered_json j;
        j["time"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
        j["remote"] = r.remote.toString().toStdString();
        j["method"] = r.method.left(16).toStdString();
        j["path"] = QString::fromLatin1(r.path.left(200)).toStdString();
        j["status"] = resp.status;
        j["bytes"] = bytes;
        j["ms"] = std::round(ms * 1000) / 1000;
        std::string line = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
        {
            std::lock_guard lock(mutex_);
            if (lines_.size() >= kQueueLines) {
                ++droppedSinceWrite_;
                droppedTotal_.fetch_add(1);
                return;
            }
            lines_.push_back(std::move(line));
        }
        wake_.notify_one();
    }

  private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !lines_.empty(); });
            if (lines_.empty() && stopping_)
                return;
            std::string batch;
            while (!lines_.empty() && batch.size() < 64 * 1024) {
                batch += lines_.front();
                lines_.pop_front();
            }
            if (droppedSinceWrite_ > 0) {
                batch += "{\"event\":\"log_lines_dropped\",\"count\":" + std::to_string(droppedSinceWrite_) + "}\n";
                droppedSinceWrite_ = 0;
            }
            lock.unlock();
            for (std::size_t done = 0; done < batch.size();) {
                const ssize_t n = ::write(fd_, batch.data() + done, batch.size() - done);
                if (n <= 0) {
                    if (n < 0 && errno == EINTR)
                        continue;
                    break; // a closed reader: these lines are lost
                }
                done += static_cast<std::size_t>(n);
            }
            lock.lock();
        }
    }

    QString path_;
    int fd_ = -1;
    bool ownFd_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> lines_;
    std::uint64_t droppedSinceWrite_ = 0;
    std::atomic<std::uint64_t> droppedTotal_{0};
    bool stopping_ = false;
    std::thread writer_;
};

// Numeric option in [min, max], or nullopt.
std::optional<qint64> intOption(const QCommandLineParser &p, const char *name, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 v = p.value(name).toLongLong(&ok);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

int serve(const QStringList &args)
{
    QCommandLineParser p;
    p.setApplicationDescription("Serve the app's API.");
    addCommonOptions(p);
    p.addOption({"address", "Address to listen on (default 127.0.0.1).", "address", "127.0.0.1"});
    p.addOption({"port", "Port (default 8080; 0 picks a free one).", "port", "8080"});
    p.addOption({"tls-cert", "PEM certificate (chain) for HTTPS.", "file"});
    p.addOption({"tls-key", "PEM private key for HTTPS.", "file"});
    p.addOption({"public-url",
                 "Base URL the apps should use; sent as server_api_base and used for"
                 " package links.",
                 "url"});
    p.addOption({"token-days", "Days a session token stays valid (default 30).", "days", "30"});
    p.addOption({"max-body", "Largest request body in bytes (default 1048576).", "bytes", "1048576"});
    p.addOption({"log", "Access log: - (standard output), off, or a file.", "target", "-"});
    p.addOption({"reuse-port", "Let several server processes listen on the same port (SO_REUSEPORT)."});
    p.addOption({"threads",
                 "Worker threads, each with its own database connection (default 0: twice"
                 " the cores and at least 4 on SQLite, 16 on PostgreSQL, whose round trips"
                 " a worker waits out).",
                 "n", "0"});
    p.addOption({"max-connections",
                 "Open connections at most (default 4096, fewer when the"
                 " descriptor limit is lower).",
                 "n", "4096"});
    p.addOption({"max-connections-per-address",
                 "Open connections from one client address at most"
                 " (default 128; 0: no limit).",
                 "n", "128"});
    p.addOption({"idle-timeout", "Seconds a connection may stay silent (default 30).", "seconds", "30"});
    p.addOption({"request-deadline",
                 "Seconds a request's head and body may take to arrive, however steadily (default 60).", "seconds",
                 "60"});
    p.addOption({"db-timeout-ms",
                 "A database statement that takes longer fails and the request is"
                 " answered 503 (default 5000).",
                 "ms", "5000"});
    p.addOption({"config",
                 "Settings file: one `name = value` a line, named as these options (an"
                 " option on the command line wins).",
                 "file"});
    QString configError;
    const std::optional<QStringList> withSettings = withConfigFile(args, &configError);
    if (!withSettings) {
        err() << "pathwend-server serve: " << configError << Qt::endl;
        return 2;
    }
    if (!parse(p, *withSettings, "serve"))
        return 2;

    const auto days = [&]() -> std::optional<double> {
        bool ok = false;
        const double d = p.value("token-days").toDouble(&ok);
        return ok && d > 0 ? std::optional<double>(d) : std::nullopt;
    }();
    const auto maxBody = intOption(p, "max-body", 1024, qint64(1) << 32);
    const auto port = intOption(p, "port", 0, 65535);
    const auto threads = intOption(p, "threads", 0, 1024);
    const auto maxConnections = intOption(p, "max-connections", 1, 1'000'000);
    const auto perAddress = intOption(p, "max-connections-per-address", 0, 1'000'000);
    const auto idle = intOption(p, "idle-timeout", 1, 86'400);
    const auto deadline = intOption(p, "request-deadline", 1, 86'400);
    const auto dbTimeout = intOption(p, "db-timeout-ms", 1, 3'600'000);
    if (!days || !maxBody || !port || !threads || !maxConnections || !perAddress || !idle || !deadline || !dbTimeout) {
        err() << "pathwend-server serve: an option is out of range (see --help)" << Qt::endl;
        return 2;
    }

    // The main thread's connection: migrations, then the hourly clean-up.
    const QString location = databaseLocation(p);
    const int timeoutMs = static_cast<int>(*dbTimeout);
    std::unique_ptr<Database> db = [&] {
        QString error;
        std::unique_ptr<Database> opened = Database::open(location, &error, timeoutMs);
        if (!opened)
            err() << "pathwend-server: cannot open the database: " << error << Qt::endl;
        return opened;
    }();
    if (!db)
        return 1;
    Store store(*db);

    // Each worker thread connects on its first request and keeps its connection.
    const auto storeForThread = [location, timeoutMs]() -> Store & {
        thread_local std::unique_ptr<Database> workerDb;
        thread_local std::unique_ptr<Store> workerStore;
        if (!workerStore) {
            QString error;
            workerDb = Database::connect(location, &error, timeoutMs);
            workerStore = std::make_unique<Store>(*workerDb);
        }
        return *workerStore;
    };

    ApiOptions options;
    options.publicUrl = p.value("public-url");
    while (options.publicUrl.endsWith('/'))
        options.publicUrl.chop(1);
    options.releasesDir = p.value("releases");
    options.tokenTtlMs = static_cast<qint64>(*days * 24 * 3600 * 1000);
    ReportWriter reports(location, timeoutMs);
    Api api(storeForThread, options, &reports);

    AccessLog log(p.value("log"));
    if (log.failed()) {
        err() << "pathwend-server serve: cannot open the log file" << Qt::endl;
        return 1;
    }
    HttpLimits limits;
    limits.maxBodyBytes = *maxBody;
    limits.threads = *threads > 0       ? static_cast<int>(*threads)
                     : db->isPostgres() ? 16
                                        : std::max(4, 2 * QThread::idealThreadCount());
    limits.maxConnectionsPerAddress = static_cast<int>(*perAddress);
    limits.idleTimeoutSeconds = static_cast<int>(*idle);
    limits.requestDeadlineSeconds = static_cast<int>(*deadline);
    limits.maxConnections = static_cast<int>(*maxConnections);
    // Never more connections than the descriptors allow.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        (void)::setrlimit(RLIMIT_NOFILE, &files);
        (void)::getrlimit(RLIMIT_NOFILE, &files);
        limits.maxConnections =
            static_cast<int>(std::min<rlim_t>(limits.maxConnections, files.rlim_cur > 128 ? files.rlim_cur - 64 : 64));
    }
    HttpServer server(
        limits, [&](const HttpRequest &r) { return api.handle(r); },
        [&](const HttpRequest &r, const HttpResponse &resp, qint64 bytes, double ms) {
            log.write(r, resp, bytes, ms);
        });

    if (p.isSet("tls-cert") != p.isSet("tls-key")) {
        err() << "pathwend-server serve: --tls-cert and --tls-key go together" << Qt::endl;
        return 2;
    }
    if (p.isSet("tls-cert")) {
        QFile certFile(p.value("tls-cert")), keyFile(p.value("tls-key"));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            err() << "pathwend-server serve: cannot read the TLS certificate or key" << Qt::endl;
            return 1;
        }
        server.setTls(certFile.readAll(), keyFile.readAll());
    }

    const QHostAddress address(p.value("address"));
    QString listenError;
    if (address.isNull() || !server.listen(address, static_cast<quint16>(*port), p.isSet("reuse-port"), &listenError)) {
        err() << "pathwend-server serve: cannot listen on " << p.value("address") << ':' << *port
              << (p.isSet("tls-cert") ? " (or the TLS certificate and key are not usable PEM)" : "") << ": "
              << listenError << Qt::endl;
        return 1;
    }
    QTimer prune;
    const auto pruneNow = [&store] {
        if (!store.pruneExpired(QDateTime::currentMSecsSinceEpoch()))
            err() << "pathwend-server serve: pruning expired tokens failed: " << store.db().lastError() << Qt::endl;
    };
    pruneNow();
    QObject::connect(&prune, &QTimer::timeout, pruneNow);
    prune.start(3600 * 1000);

    // One machine-readable line, so scripts and tests learn the port.
    err() << QJsonDocument(QJsonObject{{"event", "listening"},
                                       {"address", address.toString()},
                                       {"port", server.port()},
                                       {"tls", p.isSet("tls-cert")},
                                       {"threads", limits.threads},
                                       {"database", db->isPostgres() ? "postgresql" : "sqlite"},
                                       {"schema", db->schemaVersion()}})
                 .toJson(QJsonDocument::Compact)
          << Qt::endl;
    const int status = QCoreApplication::exec();
    // Waiting reports are written and answered before the workers stop.
    reports.close();
    server.stop();
    return status;
}

int releaseAdd(const QStringList &args)
{
    QCommandLineParser p;
    p.setApplicationDescription("Publish a release: FILE is copied into the releases folder and"
                                " served by the server, unless --url names where it is served.");
    addCommonOptions(p);
    p.addPositionalArgument("file", "The package (ZIP).");
    p.addOption({"platform", "Platform (default windows).", "platform", "windows"});
    p.addOption({"version-code", "Version code (integer).", "code"});
    p.addOption({"version-name", "Version name shown to readers.", "name"});
    p.addOption({"notes", "Release notes.", "text"});
    p.addOption({"force", "Every installation older than this release must update."});
    p.addOption({"sign-key",
                 "File holding the base64 Ed25519 secret key to sign with"
                 " (Ed25519ph, as pathwend-release signs).",
                 "file"});
    p.addOption({"signature", "A base64 signature made by pathwend-release sign.", "base64"});
    p.addOption({"public-key", "Base64 public key: the signature must verify against it.", "base64"});
    p.addOption({"url", "External download URL (the file is still read for digest and size).", "url"});
    p.addOption({"replace", "Replace a release with the same platform and version code."});
    if (!parse(p, args, "release add"))
        return 2;

    const QStringList files = p.positionalArguments();
    bool okCode = false;
    const qint64 code = p.value("version-code").toLongLong(&okCode);
    if (files.size() != 1 || !okCode || code <= 0 || p.value("version-name").isEmpty()) {
        err() << "pathwend-server release add: needs FILE, --version-code N and --version-name S" << Qt::endl;
        return 2;
    }
    const QString file = files.first();
    Release r;
    r.platform = p.value("platform");
    r.versionCode = code;
    r.versionName = p.value("version-name");
    r.notes = p.value("notes");
    r.forced = p.isSet("force");
    r.createdAt = QDateTime::currentMSecsSinceEpoch();
    // The same code as the program's check: Ed25519ph over the package's bytes.
    pw::Result<pw::SignedPackage> described;
    if (p.isSet("sign-key")) {
        QFile keyFile(p.value("sign-key"));
        described = keyFile.open(QIODevice::ReadOnly)
                        ? pw::signPackageFile(file, keyFile.readAll())
                        : pw::Result<pw::SignedPackage>::failure(QStringLiteral("cannot read the key file"));
    } else {
        described = pw::digestPackageFile(file);
    }
    if (!described) {
        err() << "pathwend-server release add: " << described.error() << Qt::endl;
        return 1;
    }
    r.sha256 = described.value().sha256;
    r.sizeBytes = described.value().sizeBytes;
    r.signature = described.value().signature;
    if (!p.isSet("sign-key") && p.isSet("signature"))
        r.signature = p.value("signature").trimmed();
    if (p.isSet("public-key")) {
        const pw::Status checked =
            pw::verifyPackageFile(file, r.sha256, r.signature.toLatin1(), p.value("public-key").toLatin1());
        if (!checked) {
            err() << "pathwend-server release add: the signature does not verify with --public-key (" << checked.error()
                  << ")" << Qt::endl;
            return 1;
        }
    }

    if (p.isSet("url")) {
        r.url = p.value("url");
    } else {
        r.fileName = QFileInfo(file).fileName();
        const QDir dir(p.value("releases"));
        if (!dir.exists() && !QDir().mkpath(dir.path())) {
            err() << "pathwend-server release add: cannot create " << dir.path() << Qt::endl;
            return 1;
        }
        const QString target = dir.filePath(r.fileName);
        if (QFileInfo(target).canonicalFilePath() != QFileInfo(file).canonicalFilePath()) {
            if (QFileInfo::exists(target)) {
                const pw::Result<pw::SignedPackage> existing = pw::digestPackageFile(target);
                if (!existing || existing.value().sha256 != r.sha256) {
                    err() << "pathwend-server release add: " << target
                          << " exists with other content; rename the package" << Qt::endl;
                    return 1;
                }
            } else if (!QFile::copy(file, target)) {
                err() << "pathwend-server release add: cannot copy into " << target << Qt::endl;
                return 1;
            }
        }
    }

    std::unique_ptr<Database> db = openDatabase(p);
    if (!db)
        return 1;
    Store store(*db);
    QString error;
    if (!store.addRelease(r, p.isSet("replace"), &error)) {
        err() << "pathwend-server release add: " << error
              << " (a release with this platform and version code exists? use --replace)" << Qt::endl;
        return 1;
    }
    out() << "release " << r.platform << ' ' << r.versionCode << " (" << r.versionName << ") sha256 " << r.sha256
          << " size " << r.sizeBytes << (r.signature.isEmpty() ? "" : " signed") << (r.forced ? " forced" : "")
          << Qt::endl;
    return 0;
}

int releaseList(const QStringList &args)
{
    QCommandLineParser p;
    addCommonOptions(p);
    if (!parse(p, args, "release list"))
        return 2;
    std::unique_ptr<Database> db = openDatabase(p);
    if (!db)
        return 1;
    Store store(*db);
    QList<Release> releases;
    if (!store.listReleases(&releases))
        return 1;
    for (const Release &r : releases)
        out() << r.platform << '\t' << r.versionCode << '\t' << r.versionName << '\t' << (r.forced ? "forced" : "-")
              << '\t' << (r.signature.isEmpty() ? "unsigned" : "signed") << '\t' << r.sizeBytes << '\t' << r.sha256
              << '\t' << (r.fileName.isEmpty() ? r.url : Api::packagePath(r.fileName)) << Qt::endl;
    return 0;
}

int accounts(const QString &sub, const QStringList &args)
{
    QCommandLineParser p;
    addCommonOptions(p);
    if (sub == "link")
        p.addPositionalArgument("device_id other_device_id", "Two device ids.");
    if (sub == "delete")
        p.addPositionalArgument("id", "An account id or a device id.");
    if (!parse(p, args, "accounts " + sub))
        return 2;
    std::unique_ptr<Database> db = openDatabase(p);
    if (!db)
        return 1;
    Store store(*db);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QStringList pos = p.positionalArguments();

    if (sub == "list") {
        QList<AccountRow> rows;
        if (!store.listAccounts(&rows))
            return 1;
        out() << "account\tcreated\tdevices\tlast_seen\tentries\treports" << Qt::endl;
        for (const AccountRow &a : rows)
            out() << a.id << '\t' << isoTime(a.createdAt) << '\t' << a.devices << '\t' << isoTime(a.lastSeenAt) << '\t'
                  << a.entries << '\t' << a.reports << Qt::endl;
        return 0;
    }
    if (sub == "link") {
        if (pos.size() != 2 || pos[0] == pos[1]) {
            err() << "pathwend-server accounts link: needs two different device ids" << Qt::endl;
            return 2;
        }
        // A device not seen yet gets its account now, so a reader can be linked before the first login.
        std::optional<QString> account;
        bool ok = inTransaction(*db, [&] {
            account = store.ensureDevice(Store::hashDeviceId(pos[0]), now);
            return account && store.ensureDevice(Store::hashDeviceId(pos[1]), now);
        });
        const LinkResult result =
            ok ? store.linkDevice(*account, Store::hashDeviceId(pos[1]), now) : LinkResult::Failed;
        if (result == LinkResult::Failed) {
            err() << "pathwend-server accounts link: " << db->lastError() << Qt::endl;
            return 1;
        }
        if (result == LinkResult::TooLarge) {
            err() << "pathwend-server accounts link: the joined entries would exceed what one account may hold"
                  << Qt::endl;
            return 1;
        }
        out() << (result == LinkResult::Linked ? "linked into account " : "already in account ") << *account
              << Qt::endl;
        return 0;
    }
    if (sub == "delete") {
        if (pos.size() != 1) {
            err() << "pathwend-server accounts delete: needs an account id or a device id" << Qt::endl;
            return 2;
        }
        QList<AccountRow> rows;
        if (!store.listAccounts(&rows))
            return 1;
        QString account;
        for (const AccountRow &a : rows)
            if (a.id == pos[0])
                account = a.id;
        if (account.isEmpty()) {
            bool failed = false;
            account = store.accountOfDevice(Store::hashDeviceId(pos[0]), &failed).value_or(QString());
        }
        if (account.isEmpty()) {
            err() << "pathwend-server accounts delete: no such account or device" << Qt::endl;
            return 1;
        }
        if (!store.deleteAccount(account, now))
            return 1;
        out() << "deleted account " << account << Qt::endl;
        return 0;
    }
    err() << "pathwend-server accounts: list, link or delete" << Qt::endl;
    return 2;
}

int stats(const QStringList &args)
{
    QCommandLineParser p;
    addCommonOptions(p);
    if (!parse(p, args, "stats"))
        return 2;
    std::unique_ptr<Database> db = openDatabase(p);
    if (!db)
        return 1;
    Store store(*db);
    Stats s;
    qint64 deletions = 0;
    if (!store.stats(QDateTime::currentMSecsSinceEpoch() - 604'800'000LL, &s) || !store.deletionCount(&deletions))
        return 1;
    out() << "readers\t" << s.readers << Qt::endl
          << "readers active this week\t" << s.activeReadersWeek << Qt::endl
          << "sections read this week\t" << s.sectionsWeek << Qt::endl
          << "deleted devices\t" << deletions << Qt::endl;
    for (const auto &[stage, count] : s.perStage)
        out() << stage << '\t' << count << Qt::endl;
    return 0;
}

int usage()
{
    err() << "usage: pathwend-server serve | release add|list | accounts list|link|delete | stats"
             " [--help]"
          << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pathwend-server"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return usage();
    const QString command = args[1];
    if (command == "serve")
        return serve(args.mid(2));
    if (command == "stats")
        return stats(args.mid(2));
    if ((command == "release" || command == "accounts") && args.size() >= 3) {
        const QString sub = args[2];
        if (command == "release" && sub == "add")
            return releaseAdd(args.mid(3));
        if (command == "release" && sub == "list")
            return releaseList(args.mid(3));
        if (command == "accounts")
            return accounts(sub, args.mid(3));
    }
    return usage();
}
