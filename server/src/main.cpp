// pathwend-server: the operator's server and its operator commands.
//
//   pathwend-server serve [--config FILE] [--address A] [--port P] [--database D] [--releases DIR]
//                         [--tls-cert F --tls-key F] [--public-url URL] [--token-days N]
//                         [--max-body BYTES] [--log -|off|FILE] [--threads N]
//                         [--max-connections N] [--max-connections-per-address N]
//                         [--idle-timeout SECONDS] [--request-deadline SECONDS] [--pull-cache-ms MS]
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

#include "access_log.h"
#include "api.h"
#include "command_line.h"
#include "config_file.h"
#include "http_server.h"
#include "operator_commands.h"
#include "report_writer.h"
#include "store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

using namespace cli;

namespace {

// How often the server copies the SQLite WAL into the database file. Between
// two checkpoints the WAL grows by what was committed meanwhile.
constexpr int kCheckpointIntervalMs = 100;

// Builds the server from its options, in an order that matters: settings first, then the main
// thread's database, then the API and the log, and the HTTP server last because its callbacks
// refer to those by reference. As locals are destroyed in reverse, the server also goes before
// them. Returns 2 for a command line that cannot be used, 1 when something fails at start-up, and
// otherwise the event loop's status.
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
    p.addOption({"pull-cache-ms",
                 "Milliseconds a sync pull's answer is kept in memory (default 1000; 0: off). Writes"
                 " through this server drop it at once; a write by another process or instance on"
                 " the same database is seen after this time.",
                 "ms", "1000"});
    p.addOption({"db-timeout-ms",
                 "A database statement that takes longer fails and the request is"
                 " answered 503 (default 5000).",
                 "ms", "5000"});
    p.addOption({"config",
                 "Settings file: one `name = value` a line, named as these options (an"
                 " option on the command line wins).",
                 "file"});
    QString configError;
    // The file's settings become arguments before the parser runs, so they pass the same range
    // checks below as options typed by hand.
    const std::optional<QStringList> withSettings = withConfigFile(args, &configError);
    if (!withSettings) {
        err() << "pathwend-server serve: " << configError << Qt::endl;
        return 2;
    }
    if (!parse(p, *withSettings, "serve"))
        return 2;

    // Days may be a fraction: 0.5 is accepted and becomes 43,200,000 ms further down. Zero, a
    // negative number and text that is no number give nullopt.
    const auto days = [&]() -> std::optional<double> {
        bool ok = false;
        const double d = p.value("token-days").toDouble(&ok);
        return ok && d > 0 ? std::optional<double>(d) : std::nullopt;
    }();
    // From 1 KiB to 4 GiB. The shift is done in qint64, since shifting a 32-bit int by 32 is
    // undefined.
    const auto maxBody = intOption(p, "max-body", 1024, qint64(1) << 32);
    const auto port = intOption(p, "port", 0, 65535);
    const auto threads = intOption(p, "threads", 0, 1024);
    const auto maxConnections = intOption(p, "max-connections", 1, 1'000'000);
    const auto perAddress = intOption(p, "max-connections-per-address", 0, 1'000'000);
    const auto idle = intOption(p, "idle-timeout", 1, 86'400);
    const auto deadline = intOption(p, "request-deadline", 1, 86'400);
    const auto dbTimeout = intOption(p, "db-timeout-ms", 1, 3'600'000);
    const auto pullCacheMs = intOption(p, "pull-cache-ms", 0, 3'600'000);
    // These tests ask whether a value is present, not whether it is non-zero: 0 stays valid for
    // port, threads, max-connections-per-address and pull-cache-ms.
    if (!days || !maxBody || !port || !threads || !maxConnections || !perAddress || !idle || !deadline || !dbTimeout ||
        !pullCacheMs) {
        err() << "pathwend-server serve: an option is out of range (see --help)" << Qt::endl;
        return 2;
    }

    // The main thread's connection: migrations, the hourly clean-up and, on
    // SQLite, the checkpoints: a commit that fills the WAL would otherwise
    // copy it into the database file and sync both while its requests wait.
    const QString location = databaseLocation(p);
    // Set before the first connection is opened. Its counterpart is the checkpoint timer started
    // near the end of serve(); keep the two together.
    Database::setBackgroundCheckpoints(true);
    const int timeoutMs = static_cast<int>(*dbTimeout);
    std::unique_ptr<Database> db = [&] {
        QString error;
        // The workers use connect() rather than open(), so this call has to finish before the
        // server listens: it brings the schema up to date for them.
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
        // One pair per thread, created on the first call there and reused by later requests, so
        // workers share no connection. The store refers to *workerDb and is declared after it, so
        // at thread exit it is destroyed first.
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
    // Removes every trailing slash, so the base has one form however it was typed. An empty value
    // ends the loop at once.
    while (options.publicUrl.endsWith('/'))
        options.publicUrl.chop(1);
    options.releasesDir = p.value("releases");
    // The default of 30 days gives 2,592,000,000 ms, more than a 32-bit int can hold. The product
    // is computed as a double, which keeps fractions of a day.
    options.tokenTtlMs = static_cast<qint64>(*days * 24 * 3600 * 1000);
    // The API is handed plain pointers to the report writer and the pull cache, so both are
    // declared before it and outlive it.
    ReportWriter reports(location, timeoutMs);
    PullCache pulls(*pullCacheMs, 64LL * 1024 * 1024);
    Api api(storeForThread, options, &reports, &pulls);

    AccessLog log(p.value("log"));
    if (log.failed()) {
        err() << "pathwend-server serve: cannot open the log file" << Qt::endl;
        return 1;
    }
    HttpLimits limits;
    limits.maxBodyBytes = *maxBody;
    // An explicit count wins. With 0 on SQLite, 6 cores give 12 threads, while a single core gives
    // 4 through the lower bound; PostgreSQL gets 16 whatever the machine.
    limits.threads = *threads > 0       ? static_cast<int>(*threads)
                     : db->isPostgres() ? 16
                                        : std::max(4, 2 * QThread::idealThreadCount());
    limits.maxConnectionsPerAddress = static_cast<int>(*perAddress);
    limits.idleTimeoutSeconds = static_cast<int>(*idle);
    limits.requestDeadlineSeconds = static_cast<int>(*deadline);
    limits.maxConnections = static_cast<int>(*maxConnections);
    // Never more connections than the descriptors allow.
    rlimit files{};
    // Raises the soft limit to the hard one, then reads it back, because the raise may be refused
    // and only the limit in force counts. If the first read fails, the requested number of
    // connections stands.
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        (void)::setrlimit(RLIMIT_NOFILE, &files);
        (void)::getrlimit(RLIMIT_NOFILE, &files);
        // Keeps 64 descriptors back for the database, the log and files being sent. With a limit
        // of 1024 the default 4096 becomes 960; with 128 or fewer the cap is 64. The comparison is
        // made in rlim_t, so an unlimited value is not squeezed into an int before the smaller one
        // is chosen.
        limits.maxConnections =
            static_cast<int>(std::min<rlim_t>(limits.maxConnections, files.rlim_cur > 128 ? files.rlim_cur - 64 : 64));
    }
    // Both callbacks run on the worker threads, several at a time, so whatever they reach through
    // api and log must cope with concurrent calls.
    HttpServer server(
        limits, [&](const HttpRequest &r) { return api.handle(r); },
        [&](const HttpRequest &r, const HttpResponse &resp, qint64 bytes, double ms) {
            log.write(r, resp, bytes, ms);
        });

    // Comparing the two flags with != is true when exactly one is given. Giving neither means
    // plain HTTP.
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
        // Both files are read whole here, since the PEM data has to be set before listen().
        server.setTls(certFile.readAll(), keyFile.readAll());
    }

    const QHostAddress address(p.value("address"));
    QString listenError;
    // The address must be a literal IP address: a host name gives a null one, and listen() is then
    // not tried. Once listen() succeeds, workers can already be answering requests while this
    // thread goes on with the set-up below.
    if (address.isNull() || !server.listen(address, static_cast<quint16>(*port), p.isSet("reuse-port"), &listenError)) {
        err() << "pathwend-server serve: cannot listen on " << p.value("address") << ':' << *port
              << (p.isSet("tls-cert") ? " (or the TLS certificate and key are not usable PEM)" : "") << ": "
              << listenError << Qt::endl;
        return 1;
    }
    QTimer prune;
    // Uses the main thread's store, so it must keep running on this thread, as the timer does. A
    // failure is only reported; the next hourly run tries again.
    const auto pruneNow = [&store] {
        if (!store.pruneExpired(QDateTime::currentMSecsSinceEpoch()))
            err() << "pathwend-server serve: pruning expired tokens failed: " << store.db().lastError() << Qt::endl;
    };
    // The timer first fires after a full hour, so expired tokens left from an earlier run are
    // cleared now.
    pruneNow();
    QObject::connect(&prune, &QTimer::timeout, pruneNow);
    prune.start(3600 * 1000);
    QTimer checkpoints;
    // Only SQLite has this WAL to copy. The result is dropped because another attempt follows 100
    // ms later.
    if (!db->isPostgres()) {
        QObject::connect(&checkpoints, &QTimer::timeout, [&db] { (void)db->checkpoint(); });
        checkpoints.start(kCheckpointIntervalMs);
    }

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
    // Blocks until the application is told to quit. The clean-up and checkpoint timers fire only
    // inside this loop, so anything slow on the main thread delays them.
    const int status = QCoreApplication::exec();
    // Waiting reports are written and answered before the workers stop.
    reports.close();
    server.stop();
    return status;
}

// Returns the same code as a wrong option, so a script can tell a mistyped command (2) from one
// that ran and failed (1).
int usage()
{
    err() << "usage: pathwend-server serve | release add|list | accounts list|link|delete | stats"
             " [--help]"
          << Qt::endl;
    return 2;
}

} // namespace

// Picks the command by position and passes on only what follows it: mid(2) drops the program and
// the command, mid(3) the subcommand too. For "release add app.zip" releaseAdd() receives just
// "app.zip". The application object comes first because arguments() and the event loop depend on
// it.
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
    // Without a subcommand both fall through to the usage text. An unknown one does so for
    // release, while accounts() receives it and reports it itself.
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
