// pathwend-server: the operator's server and its operator commands.
//
//   pathwend-server serve [--address A] [--port P] [--database D] [--releases DIR]
//                         [--tls-cert F --tls-key F] [--public-url URL] [--token-days N]
//                         [--max-body BYTES] [--log -|off|FILE]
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
#include <QSslCertificate>
#include <QSslKey>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kDefaultDatabase = QStringLiteral("pathwend-server.sqlite");

QTextStream &out() {
  static QTextStream s(stdout);
  return s;
}
QTextStream &err() {
  static QTextStream s(stderr);
  return s;
}

QString isoTime(qint64 ms) {
  return ms <= 0 ? QStringLiteral("-")
                 : QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

void addCommonOptions(QCommandLineParser &p) {
  p.addOption({"database", "SQLite file or postgresql:// URL (default $PATHWEND_DATABASE or " +
                               kDefaultDatabase + ").", "database"});
  p.addOption({"releases", "Folder of release packages served by the server (default: releases).",
               "dir", "releases"});
  p.addHelpOption();
}

QString databaseLocation(const QCommandLineParser &p) {
  if (p.isSet("database")) return p.value("database");
  const QString env = qEnvironmentVariable("PATHWEND_DATABASE");
  return env.isEmpty() ? kDefaultDatabase : env;
}

std::unique_ptr<Database> openDatabase(const QCommandLineParser &p) {
  QString error;
  std::unique_ptr<Database> db = Database::open(databaseLocation(p), &error);
  if (!db) err() << "pathwend-server: cannot open the database: " << error << Qt::endl;
  return db;
}

// Parses `args` (the words after the command) or prints the problem.
bool parse(QCommandLineParser &p, QStringList args, const QString &command) {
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
// id), a header or a body.
class AccessLog {
 public:
  explicit AccessLog(const QString &target) {
    if (target == "off") return;
    if (target == "-" || target.isEmpty()) {
      fd_ = STDOUT_FILENO;
    } else {
      file_.setFileName(target);
      if (file_.open(QIODevice::Append | QIODevice::WriteOnly)) fd_ = file_.handle();
    }
  }
  [[nodiscard]] bool failed() const { return fd_ < 0 && file_.fileName().size(); }
  void write(const HttpRequest &r, const HttpResponse &resp, qint64 bytes, double ms) {
    if (fd_ < 0) return;
    nlohmann::ordered_json j;
    j["time"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    j["remote"] = r.remote.toString().toStdString();
    j["method"] = r.method.left(16).toStdString();
    j["path"] = QString::fromLatin1(r.path.left(200)).toStdString();
    j["status"] = resp.status;
    j["bytes"] = bytes;
    j["ms"] = std::round(ms * 1000) / 1000;
    const std::string line =
        j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    [[maybe_unused]] const auto written = ::write(fd_, line.data(), line.size());
  }

 private:
  QFile file_;
  int fd_ = -1;
};

int serve(const QStringList &args) {
  QCommandLineParser p;
  p.setApplicationDescription("Serve the app's API.");
  addCommonOptions(p);
  p.addOption({"address", "Address to listen on (default 127.0.0.1).", "address", "127.0.0.1"});
  p.addOption({"port", "Port (default 8080; 0 picks a free one).", "port", "8080"});
  p.addOption({"tls-cert", "PEM certificate (chain) for HTTPS.", "file"});
  p.addOption({"tls-key", "PEM private key for HTTPS.", "file"});
  p.addOption({"public-url", "Base URL the apps should use; sent as server_api_base and used for"
                             " package links.", "url"});
  p.addOption({"token-days", "Days a session token stays valid (default 30).", "days", "30"});
  p.addOption({"max-body", "Largest request body in bytes (default 1048576).", "bytes", "1048576"});
  p.addOption({"log", "Access log: - (standard output), off, or a file.", "target", "-"});
  p.addOption({"reuse-port", "Let several server processes listen on the same port (SO_REUSEPORT)."});
  if (!parse(p, args, "serve")) return 2;

  std::unique_ptr<Database> db = openDatabase(p);
  if (!db) return 1;
  Store store(*db);

  ApiOptions options;
  options.publicUrl = p.value("public-url");
  while (options.publicUrl.endsWith('/')) options.publicUrl.chop(1);
  options.releasesDir = p.value("releases");
  bool okDays = false, okBody = false, okPort = false;
  const double days = p.value("token-days").toDouble(&okDays);
  const qint64 maxBody = p.value("max-body").toLongLong(&okBody);
  const int port = p.value("port").toInt(&okPort);
  if (!okDays || days <= 0 || !okBody || maxBody < 1024 || !okPort || port < 0 || port > 65535) {
    err() << "pathwend-server serve: --token-days, --max-body or --port is out of range" << Qt::endl;
    return 2;
  }
  options.tokenTtlMs = static_cast<qint64>(days * 24 * 3600 * 1000);
  Api api(store, options);

  AccessLog log(p.value("log"));
  if (log.failed()) {
    err() << "pathwend-server serve: cannot open the log file" << Qt::endl;
    return 1;
  }
  HttpLimits limits;
  limits.maxBodyBytes = maxBody;
  // Room for many keep-alive connections, and never more than the descriptors allow.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    (void)::setrlimit(RLIMIT_NOFILE, &files);
    (void)::getrlimit(RLIMIT_NOFILE, &files);
    limits.maxConnections = static_cast<int>(
        std::min<rlim_t>(limits.maxConnections, files.rlim_cur > 128 ? files.rlim_cur - 64 : 64));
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
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(p.value("tls-cert"));
    QFile keyFile(p.value("tls-key"));
    if (chain.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
      err() << "pathwend-server serve: cannot read the TLS certificate or key" << Qt::endl;
      return 1;
    }
    const QByteArray pem = keyFile.readAll();
    QSslKey key(pem, QSsl::Rsa);
    if (key.isNull()) key = QSslKey(pem, QSsl::Ec);
    if (key.isNull()) {
      err() << "pathwend-server serve: the TLS key is not an RSA or EC PEM key" << Qt::endl;
      return 1;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server.setTls(tls);
  }

  const QHostAddress address(p.value("address"));
  if (address.isNull() || !server.listenOn(address, static_cast<quint16>(port), p.isSet("reuse-port"))) {
    err() << "pathwend-server serve: cannot listen on " << p.value("address") << ':' << port
          << ": " << server.errorString() << Qt::endl;
    return 1;
  }
  QTimer prune;
  const auto pruneNow = [&store] {
    if (!store.pruneExpired(QDateTime::currentMSecsSinceEpoch()))
      err() << "pathwend-server serve: pruning expired tokens failed: " << store.db().lastError()
            << Qt::endl;
  };
  pruneNow();
  QObject::connect(&prune, &QTimer::timeout, pruneNow);
  prune.start(3600 * 1000);

  // One machine-readable line, so scripts and tests learn the port.
  err() << QJsonDocument(QJsonObject{{"event", "listening"},
                                     {"address", server.serverAddress().toString()},
                                     {"port", server.serverPort()},
                                     {"tls", p.isSet("tls-cert")},
                                     {"database", db->isPostgres() ? "postgresql" : "sqlite"},
                                     {"schema", db->schemaVersion()}})
               .toJson(QJsonDocument::Compact)
        << Qt::endl;
  return QCoreApplication::exec();
}

int releaseAdd(const QStringList &args) {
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
  p.addOption({"sign-key", "File holding the base64 Ed25519 secret key to sign with"
               " (Ed25519ph, as pathwend-release signs).",
               "file"});
  p.addOption({"signature", "A base64 signature made by pathwend-release sign.", "base64"});
  p.addOption({"public-key", "Base64 public key: the signature must verify against it.", "base64"});
  p.addOption({"url", "External download URL (the file is still read for digest and size).", "url"});
  p.addOption({"replace", "Replace a release with the same platform and version code."});
  if (!parse(p, args, "release add")) return 2;

  const QStringList files = p.positionalArguments();
  bool okCode = false;
  const qint64 code = p.value("version-code").toLongLong(&okCode);
  if (files.size() != 1 || !okCode || code <= 0 || p.value("version-name").isEmpty()) {
    err() << "pathwend-server release add: needs FILE, --version-code N and --version-name S"
          << Qt::endl;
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
  if (!p.isSet("sign-key") && p.isSet("signature")) r.signature = p.value("signature").trimmed();
  if (p.isSet("public-key")) {
    const pw::Status checked = pw::verifyPackageFile(file, r.sha256, r.signature.toLatin1(),
                                                     p.value("public-key").toLatin1());
    if (!checked) {
      err() << "pathwend-server release add: the signature does not verify with --public-key ("
            << checked.error() << ")" << Qt::endl;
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
  if (!db) return 1;
  Store store(*db);
  QString error;
  if (!store.addRelease(r, p.isSet("replace"), &error)) {
    err() << "pathwend-server release add: " << error
          << " (a release with this platform and version code exists? use --replace)" << Qt::endl;
    return 1;
  }
  out() << "release " << r.platform << ' ' << r.versionCode << " (" << r.versionName << ") sha256 "
        << r.sha256 << " size " << r.sizeBytes << (r.signature.isEmpty() ? "" : " signed")
        << (r.forced ? " forced" : "") << Qt::endl;
  return 0;
}

int releaseList(const QStringList &args) {
  QCommandLineParser p;
  addCommonOptions(p);
  if (!parse(p, args, "release list")) return 2;
  std::unique_ptr<Database> db = openDatabase(p);
  if (!db) return 1;
  Store store(*db);
  QList<Release> releases;
  if (!store.listReleases(&releases)) return 1;
  for (const Release &r : releases)
    out() << r.platform << '\t' << r.versionCode << '\t' << r.versionName << '\t'
          << (r.forced ? "forced" : "-") << '\t' << (r.signature.isEmpty() ? "unsigned" : "signed")
          << '\t' << r.sizeBytes << '\t' << r.sha256 << '\t'
          << (r.fileName.isEmpty() ? r.url : Api::packagePath(r.fileName)) << Qt::endl;
  return 0;
}

int accounts(const QString &sub, const QStringList &args) {
  QCommandLineParser p;
  addCommonOptions(p);
  if (sub == "link") p.addPositionalArgument("device_id other_device_id", "Two device ids.");
  if (sub == "delete") p.addPositionalArgument("id", "An account id or a device id.");
  if (!parse(p, args, "accounts " + sub)) return 2;
  std::unique_ptr<Database> db = openDatabase(p);
  if (!db) return 1;
  Store store(*db);
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const QStringList pos = p.positionalArguments();

  if (sub == "list") {
    QList<AccountRow> rows;
    if (!store.listAccounts(&rows)) return 1;
    out() << "account\tcreated\tdevices\tlast_seen\tentries\treports" << Qt::endl;
    for (const AccountRow &a : rows)
      out() << a.id << '\t' << isoTime(a.createdAt) << '\t' << a.devices << '\t'
            << isoTime(a.lastSeenAt) << '\t' << a.entries << '\t' << a.reports << Qt::endl;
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
    out() << (result == LinkResult::Linked ? "linked into account " : "already in account ")
          << *account << Qt::endl;
    return 0;
  }
  if (sub == "delete") {
    if (pos.size() != 1) {
      err() << "pathwend-server accounts delete: needs an account id or a device id" << Qt::endl;
      return 2;
    }
    QList<AccountRow> rows;
    if (!store.listAccounts(&rows)) return 1;
    QString account;
    for (const AccountRow &a : rows)
      if (a.id == pos[0]) account = a.id;
    if (account.isEmpty()) {
      bool failed = false;
      account = store.accountOfDevice(Store::hashDeviceId(pos[0]), &failed).value_or(QString());
    }
    if (account.isEmpty()) {
      err() << "pathwend-server accounts delete: no such account or device" << Qt::endl;
      return 1;
    }
    if (!store.deleteAccount(account, now)) return 1;
    out() << "deleted account " << account << Qt::endl;
    return 0;
  }
  err() << "pathwend-server accounts: list, link or delete" << Qt::endl;
  return 2;
}

int stats(const QStringList &args) {
  QCommandLineParser p;
  addCommonOptions(p);
  if (!parse(p, args, "stats")) return 2;
  std::unique_ptr<Database> db = openDatabase(p);
  if (!db) return 1;
  Store store(*db);
  Stats s;
  qint64 deletions = 0;
  if (!store.stats(QDateTime::currentMSecsSinceEpoch() - 604'800'000LL, &s) ||
      !store.deletionCount(&deletions))
    return 1;
  out() << "readers\t" << s.readers << Qt::endl
        << "readers active this week\t" << s.activeReadersWeek << Qt::endl
        << "sections read this week\t" << s.sectionsWeek << Qt::endl
        << "deleted devices\t" << deletions << Qt::endl;
  for (const auto &[stage, count] : s.perStage) out() << stage << '\t' << count << Qt::endl;
  return 0;
}

int usage() {
  err() << "usage: pathwend-server serve | release add|list | accounts list|link|delete | stats"
           " [--help]"
        << Qt::endl;
  return 2;
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("pathwend-server"));
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 2) return usage();
  const QString command = args[1];
  if (command == "serve") return serve(args.mid(2));
  if (command == "stats") return stats(args.mid(2));
  if ((command == "release" || command == "accounts") && args.size() >= 3) {
    const QString sub = args[2];
    if (command == "release" && sub == "add") return releaseAdd(args.mid(3));
    if (command == "release" && sub == "list") return releaseList(args.mid(3));
    if (command == "accounts") return accounts(sub, args.mid(3));
  }
  return usage();
}
