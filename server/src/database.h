#pragma once
// One database connection: SQLite (a file, WAL) or PostgreSQL
// (postgresql://user:password@host:port/name). Both get the same schema and
// the same statements; numbered migrations are applied when it opens. A Qt SQL
// connection belongs to the thread that made it: each server worker makes its
// own (connect()), named after the object, never shared.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <unordered_map>

class Database
{
  public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // `location` is a postgresql:// URL or a SQLite file path (optionally "sqlite:PATH").
    // `timeoutMs` > 0: a statement that waits longer (a lock, a stalled server)
    // fails instead (PostgreSQL statement_timeout, SQLite busy_timeout).
    [[nodiscard]] static std::unique_ptr<Database> open(const QString &location, QString *error, int timeoutMs = 0);
    // The same without migrations and without connecting yet: the first use connects.
    [[nodiscard]] static std::unique_ptr<Database> connect(const QString &location, QString *error, int timeoutMs = 0);

    // SQLite: whether connections made from now on leave checkpoints to
    // checkpoint(), run beside the commits, instead of running one inside the
    // commit that fills the WAL to 1,000 pages (they still run one at 4,096,
    // which bounds the WAL). The server turns this on and checkpoints from a
    // thread of its own, so requests seldom wait for a checkpoint's sync.
    static void setBackgroundCheckpoints(bool on);
    // SQLite: copies what the WAL holds into the database file as far as no
    // reader still needs it (a passive checkpoint: writers and readers go on),
    // syncing both. True on success; PostgreSQL: nothing to do.
    [[nodiscard]] bool checkpoint();

    [[nodiscard]] bool isPostgres() const { return postgres_; }
    [[nodiscard]] int schemaVersion();

    // A prepared statement, kept for reuse; values are bound by position.
    [[nodiscard]] QSqlQuery &query(const char *sql);
    [[nodiscard]] bool exec(QSqlQuery &q);

    [[nodiscard]] bool begin();
    [[nodiscard]] bool commit();
    void rollback();

    // After a failed statement: drops the connection so the next use reconnects
    // (a restarted PostgreSQL is picked up without restarting the server).
    void reset();
    [[nodiscard]] bool ensureOpen();
    [[nodiscard]] QString lastError() const { return lastError_; }
    // Whether the last failure was a statement that ran out of time (or waited for a lock).
    [[nodiscard]] bool timedOut() const { return timedOut_; }
    void clearTimedOut() { timedOut_ = false; }

  private:
    Database() = default;
    [[nodiscard]] bool connectNow(QString *error);
    [[nodiscard]] bool takeWriterTurn();
    void endWriterTurn();
    void noteError(const class QSqlError &e);
    [[nodiscard]] bool migrate(QString *error);

    QString name_;
    bool postgres_ = false;
    QString path_;
    QString host_, user_, password_, dbName_, options_;
    int port_ = 5432;
    int timeoutMs_ = 0;
    bool timedOut_ = false;
    bool inTransaction_ = false;
    bool writerTurn_ = false;
    QSqlDatabase handle_; // this connection, used only on the thread that made it
    bool open_ = false;
    // Node-based: a reference handed out stays valid while more statements are added.
    std::unordered_map<const char *, QSqlQuery> queries_;
    QString lastError_;
};

// Runs `fn` inside a transaction; rolls back unless it returns true and the commit succeeds.
template <typename Fn> [[nodiscard]] bool inTransaction(Database &db, Fn &&fn)
{
    if (!db.begin())
        return false;
    if (!fn()) {
        db.rollback();
        return false;
    }
    return db.commit();
}
