#include "database.h"

#include <QDateTime>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

struct Migration
{
    int version;
    std::initializer_list<const char *> statements;
};

// Numbered migrations, applied in order, each in its own transaction. Only
// append: a shipped migration is never edited. Every statement must read the
// same on SQLite and PostgreSQL.
const Migration kMigrations[] = {
    {1,
     {
         "CREATE TABLE accounts (id TEXT PRIMARY KEY, created_at BIGINT NOT NULL,"
         " change_seq BIGINT NOT NULL DEFAULT 0)",
         "CREATE TABLE devices (device_hash TEXT PRIMARY KEY,"
         " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
         " created_at BIGINT NOT NULL, last_seen_at BIGINT NOT NULL)",
         "CREATE INDEX devices_account ON devices(account_id)",
         "CREATE TABLE tokens (token_hash TEXT PRIMARY KEY,"
         " device_hash TEXT NOT NULL REFERENCES devices(device_hash) ON DELETE CASCADE,"
         " created_at BIGINT NOT NULL, expires_at BIGINT NOT NULL)",
         "CREATE INDEX tokens_device ON tokens(device_hash)",
         "CREATE TABLE entries (account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
         " entry_key TEXT NOT NULL, entry_value TEXT NOT NULL, seq BIGINT NOT NULL,"
         " updated_at BIGINT NOT NULL, PRIMARY KEY (account_id, entry_key))",
         "CREATE INDEX entries_seq ON entries(account_id, seq)",
         "CREATE TABLE reports (account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
         " stage TEXT NOT NULL, section TEXT NOT NULL, read_at BIGINT NOT NULL)",
         "CREATE INDEX reports_account ON reports(account_id)",
         "CREATE INDEX reports_time ON reports(read_at)",
         "CREATE TABLE releases (platform TEXT NOT NULL, version_code BIGINT NOT NULL,"
         " version_name TEXT NOT NULL, notes TEXT NOT NULL, file_name TEXT, url TEXT,"
         " size_bytes BIGINT NOT NULL, sha256 TEXT NOT NULL, signature TEXT,"
         " forced INTEGER NOT NULL, created_at BIGINT NOT NULL,"
         " PRIMARY KEY (platform, version_code))",
         "CREATE TABLE deletions (device_hash TEXT NOT NULL, deleted_at BIGINT NOT NULL)",
         "CREATE TABLE pair_codes (code_hash TEXT PRIMARY KEY,"
         " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
         " expires_at BIGINT NOT NULL)",
     }},
    // Reports are written all day and read per account only when an account is
    // deleted, merged or listed by the operator: without this index a report
    // appends to the ends of the table and of reports_time, where the index put
    // each one on its account's own page, a page written to the WAL a report.
    // Those rare operations scan the table instead (about 0.3 s a million reports).
    {2,
     {
         "DROP INDEX reports_account",
     }},
};

std::atomic<int> connectionCounter{0};
std::atomic<bool> backgroundCheckpoints{false};

} // namespace

Database::~Database()
{
    queries_.clear();
    if (inTransaction_)
        rollback();
    endWriterTurn();
    handle_ = QSqlDatabase();
    if (!name_.isEmpty()) {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
}

std::unique_ptr<Database> Database::open(const QString &location, QString *error, int timeoutMs)
{
    std::unique_ptr<Database> db = connect(location, error, timeoutMs);
    if (!db || !db->connectNow(error) || !db->migrate(error))
        return nullptr;
    return db;
}

std::unique_ptr<Database> Database::connect(const QString &location, QString *error, int timeoutMs)
{
    std::unique_ptr<Database> db(new Database);
    db->timeoutMs_ = timeoutMs;
    db->name_ = QStringLiteral("pathwend-%1").arg(++connectionCounter);
    if (location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(location);
        if (!url.isValid() || url.host().isEmpty()) {
            *error = QStringLiteral("not a valid postgresql:// address");
            return nullptr;
        }
        db->postgres_ = true;
        db->host_ = url.host();
        db->port_ = url.port(5432);
        db->user_ = url.userName(QUrl::FullyDecoded);
        db->password_ = url.password(QUrl::FullyDecoded);
        db->dbName_ = url.path(QUrl::FullyDecoded).mid(1);
        // libpq connection options given as query items (sslmode=require, ...).
        QStringList options;
        for (const auto &[k, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            QString value = v;
            if (value.contains(' ') || value.contains('\'') || value.contains('\\'))
                value = '\'' + value.replace('\\', "\\\\").replace('\'', "\\'") + '\'';
            options << k + '=' + value;
        }
        // A database that does not answer fails the request instead of hanging the server.
        if (!QUrlQuery(url).hasQueryItem(QStringLiteral("connect_timeout")))
            options << QStringLiteral("connect_timeout=5");
        db->options_ = options.join(';');
    } else {
        db->path_ = location.startsWith(QLatin1String("sqlite:")) ? location.mid(7) : location;
        if (db->path_.isEmpty()) {
            *error = QStringLiteral("empty database path");
            return nullptr;
        }
    }
    return db;
}

void Database::noteError(const QSqlError &e)
{
    lastError_ = e.text();
    const QString code = e.nativeErrorCode();
    // PostgreSQL: query_canceled (statement_timeout), lock_not_available;
    // SQLite: SQLITE_BUSY and SQLITE_LOCKED after busy_timeout.
    timedOut_ = postgres_ ? (code == QLatin1String("57014") || code == QLatin1String("55P03"))
                          : (code == QLatin1String("5") || code == QLatin1String("6"));
}

bool Database::connectNow(QString *error)
{
    QSqlDatabase db = QSqlDatabase::contains(name_) ? QSqlDatabase::database(name_, false)
                                                    : QSqlDatabase::addDatabase(postgres_ ? "QPSQL" : "QSQLITE", name_);
    if (!db.isValid()) {
        *error = QStringLiteral("the Qt SQL driver for %1 is not installed")
                     .arg(postgres_ ? "PostgreSQL (libqt6sql6-psql)" : "SQLite (libqt6sql6-sqlite)");
        return false;
    }
    if (postgres_) {
        db.setHostName(host_);
        db.setPort(port_);
        db.setUserName(user_);
        db.setPassword(password_);
        db.setDatabaseName(dbName_);
        db.setConnectOptions(options_);
    } else {
        db.setDatabaseName(path_);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeoutMs_ > 0 ? timeoutMs_ : 5000));
    }
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    if (postgres_ && timeoutMs_ > 0) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SET statement_timeout = %1").arg(timeoutMs_))) {
            *error = q.lastError().text();
            db.close();
            return false;
        }
    }
    if (!postgres_) {
        // WAL: readers never block the writer. synchronous=NORMAL: a commit is in
        // the WAL file (the system's file cache) before it is answered, so a killed
        // process loses nothing it answered; the WAL is synced to the disk at each
        // checkpoint, so a power cut or a system crash can lose the last commits
        // (never corrupt the file). foreign_keys: the schema's references hold.
        // No memory mapping (mmap_size=0): a connection that sees another's
        // commit drops its whole mapping, and under a steady stream of reports
        // that unmapping (with a TLB flush on every core) cost more than the reads
        // it saved. With background checkpoints, a commit checkpoints only once
        // the WAL has 4,096 pages: the background ones copy and sync while
        // commits go on, but under a steady stream of commits they never catch
        // up with the last one, and only a checkpoint with no commit running
        // beside it lets the WAL start over (by then it has little left to copy).
        QSqlQuery q(db);
        const char *const autoCheckpoint =
            backgroundCheckpoints.load() ? "PRAGMA wal_autocheckpoint=4096" : "PRAGMA wal_autocheckpoint=1000";
        for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON",
                                   "PRAGMA mmap_size=0", autoCheckpoint}) {
            if (!q.exec(QString::fromLatin1(pragma))) {
                *error = q.lastError().text();
                return false;
            }
        }
    }
    handle_ = db;
    open_ = true;
    return true;
}

void Database::setBackgroundCheckpoints(bool on) { backgroundCheckpoints.store(on); }

bool Database::checkpoint()
{
    if (postgres_)
        return true;
    if (!ensureOpen())
        return false;
    QSqlQuery q(handle_);
    // One row: busy (0 or 1), frames in the WAL, frames copied.
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) || !q.next()) {
        noteError(q.lastError());
        return false;
    }
    return q.value(0).toInt() == 0;
}

bool Database::ensureOpen()
{
    if (open_)
        return true;
    QString error;
    if (!connectNow(&error)) {
        lastError_ = error;
        timedOut_ = false;
        return false;
    }
    return true;
}

void Database::reset()
{
    queries_.clear();
    if (inTransaction_)
        rollback();
    handle_.close();
    open_ = false;
}

int Database::schemaVersion()
{
    QSqlQuery q(QSqlDatabase::database(name_, false));
    if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_migrations")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool Database::migrate(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    QSqlQuery q(db);
    // Probed first: PostgreSQL reports IF NOT EXISTS on an existing table as a notice.
    if (!q.exec(QStringLiteral("SELECT 1 FROM schema_migrations WHERE version = 0")) &&
        !q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations"
                               " (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)"))) {
        *error = q.lastError().text();
        return false;
    }
    const int current = schemaVersion();
    for (const Migration &m : kMigrations) {
        if (m.version <= current)
            continue;
        if (!db.transaction()) {
            *error = db.lastError().text();
            return false;
        }
        bool ok = true;
        for (const char *sql : m.statements) {
            if (!q.exec(QString::fromUtf8(sql))) {
                ok = false;
                break;
            }
        }
        if (ok) {
            q.prepare(QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)"));
            q.addBindValue(m.version);
            q.addBindValue(QDateTime::currentMSecsSinceEpoch());
            ok = q.exec();
        }
        if (!ok || !db.commit()) {
            *error = QStringLiteral("migration %1: %2").arg(m.version).arg(q.lastError().text());
            db.rollback();
            // Another instance may have applied it at the same moment.
            if (schemaVersion() >= m.version)
                continue;
            return false;
        }
    }
    return true;
}

QSqlQuery &Database::query(const char *sql)
{
    auto it = queries_.find(sql);
    if (it == queries_.end()) {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        q.setForwardOnly(true);
        if (!q.prepare(QString::fromUtf8(sql)))
            noteError(q.lastError());
        it = queries_.emplace(sql, std::move(q)).first;
    }
    return it->second;
}

namespace {
// SQLite lets one writer in at a time and makes the others poll (sleeping up to
// 100 ms between tries). The workers of this process take their turns here
// instead, in order and without sleeping; other processes (operator commands)
// still meet the busy time-out.
std::timed_mutex sqliteWriter;

bool writes(const QSqlQuery &q)
{
    const QString sql = q.lastQuery();
    return !sql.startsWith(QLatin1String("SELECT")) && !sql.startsWith(QLatin1String("PRAGMA"));
}
} // namespace

bool Database::takeWriterTurn()
{
    if (postgres_ || writerTurn_)
        return true;
    if (sqliteWriter.try_lock_for(std::chrono::milliseconds(timeoutMs_ > 0 ? timeoutMs_ : 5000))) {
        writerTurn_ = true;
        return true;
    }
    lastError_ = QStringLiteral("timed out waiting for the database's write lock");
    timedOut_ = true;
    return false;
}

void Database::endWriterTurn()
{
    if (!writerTurn_)
        return;
    writerTurn_ = false;
    sqliteWriter.unlock();
}

bool Database::exec(QSqlQuery &q)
{
    const bool single = !postgres_ && !inTransaction_ && writes(q);
    if (single && !takeWriterTurn())
        return false;
    const bool ok = q.exec();
    if (single)
        endWriterTurn();
    if (ok)
        return true;
    noteError(q.lastError());
    return false;
}

bool Database::begin()
{
    if (!ensureOpen() || !takeWriterTurn())
        return false;
    if (handle_.transaction()) {
        inTransaction_ = true;
        return true;
    }
    noteError(handle_.lastError());
    endWriterTurn();
    return false;
}

bool Database::commit()
{
    inTransaction_ = false;
    const bool ok = handle_.commit();
    if (!ok) {
        noteError(handle_.lastError());
        handle_.rollback();
    }
    endWriterTurn();
    return ok;
}

void Database::rollback()
{
    inTransaction_ = false;
    handle_.rollback();
    endWriterTurn();
}
