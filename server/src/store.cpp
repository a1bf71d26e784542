/*
 * Keeps accounts, devices, tokens, entries, reports and pair codes in SQL tables through one
 * Database connection. A device logs in and gets a token, and the token's hash later leads through
 * the device to its account. Writes to entries first raise the account's change counter and stamp
 * what they store with the new number, so a pull can ask for what lies above the number it last
 * saw. Tokens and pair codes are stored as SHA-256 hashes, so the plain text exists only in the
 * answer to the caller. Changes that span several statements run in one transaction, and their
 * lambdas return false at the first statement that fails.
 */
#include "store.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QVariant>

#include <array>
#include <string>

namespace {

// `bytes` must be a multiple of 4, because the buffer is filled in 32-bit words and a remainder
// would stay uninitialised. For 16 bytes that is 4 words and 32 hex digits.
QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

QString q(const std::string &s) { return QString::fromStdString(s); }

} // namespace

QString Store::sha256Hex(QByteArrayView data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString Store::hashDeviceId(const QString &deviceId) { return sha256Hex(deviceId.toUtf8()); }

QString Store::newToken()
{
    // 256 bits from the system's random source.
    QByteArray raw(32, Qt::Uninitialized);
    // Eight 32-bit words fill the 32 bytes; without padding the base64url text is 43 characters
    // long.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), 8);
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Finds the device's account and notes the visit, or creates a new account with its counter at 0
// and ties the device to it. An empty result means the database failed, not that the device is
// unknown. login() calls it inside its transaction, so a new account is not left behind without
// its device.
std::optional<QString> Store::ensureDevice(const QString &deviceHash, qint64 now)
{
    QSqlQuery &find = db_.query("SELECT account_id FROM devices WHERE device_hash = ?");
    find.addBindValue(deviceHash);
    if (!db_.exec(find))
        return std::nullopt;
    if (find.next()) {
        const QString account = find.value(0).toString();
        // The account id is copied out before finish(), which gives up the row and frees the
        // statement before the next one runs.
        find.finish();
        QSqlQuery &seen = db_.query("UPDATE devices SET last_seen_at = ? WHERE device_hash = ?");
        seen.addBindValue(now);
        seen.addBindValue(deviceHash);
        if (!db_.exec(seen))
            return std::nullopt;
        return account;
    }
    find.finish();
    const QString account = randomHex(16);
    QSqlQuery &acc = db_.query("INSERT INTO accounts (id, created_at, change_seq) VALUES (?, ?, 0)");
    acc.addBindValue(account);
    acc.addBindValue(now);
    if (!db_.exec(acc))
        return std::nullopt;
    QSqlQuery &dev =
        db_.query("INSERT INTO devices (device_hash, account_id, created_at, last_seen_at) VALUES (?, ?, ?, ?)");
    dev.addBindValue(deviceHash);
    dev.addBindValue(account);
    dev.addBindValue(now);
    dev.addBindValue(now);
    if (!db_.exec(dev))
        return std::nullopt;
    return account;
}

// Returns the plain token, which cannot be recovered later since the table holds its hash. Only
// the expired tokens of this device are removed, so a new login leaves its other live tokens
// working.
std::optional<QString> Store::login(const QString &deviceId, qint64 now, qint64 ttlMs)
{
    const QString deviceHash = hashDeviceId(deviceId);
    const QString token = newToken();
    const bool ok = inTransaction(db_, [&] {
        if (!ensureDevice(deviceHash, now))
            return false;
        QSqlQuery &prune = db_.query("DELETE FROM tokens WHERE device_hash = ? AND expires_at <= ?");
        prune.addBindValue(deviceHash);
        prune.addBindValue(now);
        if (!db_.exec(prune))
            return false;
        QSqlQuery &ins =
            db_.query("INSERT INTO tokens (token_hash, device_hash, created_at, expires_at) VALUES (?, ?, ?, ?)");
        ins.addBindValue(sha256Hex(token.toLatin1()));
        ins.addBindValue(deviceHash);
        ins.addBindValue(now);
        ins.addBindValue(now + ttlMs);
        return db_.exec(ins);
    });
    if (!ok)
        return std::nullopt;
    return token;
}

// Has three outcomes: a session, an empty result with `*failed` false for an unknown or expired
// token, and an empty result with `*failed` true when the database could not answer. Callers need
// the flag to tell a refusal from an outage.
std::optional<Session> Store::authenticate(const QString &token, qint64 now, bool *failed)
{
    *failed = false;
    if (!db_.ensureOpen()) {
        *failed = true;
        return std::nullopt;
    }
    QSqlQuery &find = db_.query("SELECT d.account_id, t.device_hash, t.expires_at FROM tokens t"
                                " JOIN devices d ON d.device_hash = t.device_hash WHERE t.token_hash = ?");
    find.addBindValue(sha256Hex(token.toLatin1()));
    if (!db_.exec(find)) {
        *failed = true;
        return std::nullopt;
    }
    std::optional<Session> s;
    // The expiry moment itself no longer counts: a token with expires_at 1000 is accepted at 999
    // and refused at 1000. The deletions use `<=` to match.
    if (find.next() && find.value(2).toLongLong() > now)
        s = Session{find.value(0).toString(), find.value(1).toString()};
    find.finish();
    return s;
}

// Removes just the rows that authenticate() and redeemPairCode() would already refuse, so running
// it at any time does not change their answers.
bool Store::pruneExpired(qint64 now)
{
    return inTransaction(db_, [&] {
        for (const char *sql :
             {"DELETE FROM tokens WHERE expires_at <= ?", "DELETE FROM pair_codes WHERE expires_at <= ?"}) {
            QSqlQuery &del = db_.query(sql);
            del.addBindValue(now);
            if (!db_.exec(del))
                return false;
        }
        return true;
    });
}

// Inserts directly, without the join on accounts that addReports() uses, so a report for an
// account that is gone fails here instead of being dropped.
bool Store::addReport(const QString &accountId, const QString &stage, const QString &section, qint64 now)
{
    if (!db_.ensureOpen())
        return false;
    QSqlQuery &ins = db_.query("INSERT INTO reports (account_id, stage, section, read_at) VALUES (?, ?, ?, ?)");
    ins.addBindValue(accountId);
    ins.addBindValue(stage);
    ins.addBindValue(section);
    ins.addBindValue(now);
    return db_.exec(ins);
}

namespace {

// "INSERT … SELECT … FROM (VALUES (?, ?, ?, ?), …)" for `rows` reports. On
// PostgreSQL each statement is a round trip: one statement stores a run of a
// group, so a group of n reports takes a few round trips instead of n. SQLite
// runs in the process, where one statement a report is cheaper than the joined
// list of values.
std::string reportsInsert(size_t rows)
{
    // column1 to column4 are the default names of a VALUES list's columns. The cast is there
    // because PostgreSQL takes untyped parameters in such a list as text, while read_at needs a
    // number. The join leaves out rows whose account does not exist.
    std::string sql = "INSERT INTO reports (account_id, stage, section, read_at)"
                      " SELECT a.id, v.column2, v.column3, CAST(v.column4 AS BIGINT) FROM (VALUES ";
    for (size_t i = 0; i < rows; ++i)
        sql += i == 0 ? "(?, ?, ?, ?)" : ", (?, ?, ?, ?)";
    sql += ") AS v JOIN accounts a ON a.id = v.column1";
    return sql;
}

// The run lengths a group is cut into, longest first; one prepared statement each per connection.
constexpr std::array<size_t, 4> kReportRuns = {64, 16, 4, 1};

} // namespace

// Stores all the reports or none. True means the transaction succeeded, not that each report has a
// row, since those without an account are skipped. An empty list also succeeds.
bool Store::addReports(const std::vector<SectionReport> &reports)
{
    // Built once, on the first call, and kept for the life of the process, so the c_str() pointers
    // handed out below stay valid. inserts[i] has room for exactly kReportRuns[i] reports.
    static const std::array<std::string, kReportRuns.size()> inserts = [] {
        std::array<std::string, kReportRuns.size()> sql;
        for (size_t i = 0; i < kReportRuns.size(); ++i)
            sql[i] = reportsInsert(kReportRuns[i]);
        return sql;
    }();
    if (!db_.ensureOpen())
        return false;
    // A report of an account deleted since its token was checked finds no
    // account and is dropped: it would otherwise fail the whole group on the
    // account's foreign key.
    if (!db_.isPostgres()) {
        return inTransaction(db_, [&] {
            // The account id is the last placeholder here, after the three selected values, so the
            // bind order differs from the PostgreSQL branch.
            QSqlQuery &ins = db_.query("INSERT INTO reports (account_id, stage, section, read_at)"
                                       " SELECT id, ?, ?, ? FROM accounts WHERE id = ?");
            for (const SectionReport &r : reports) {
                ins.addBindValue(r.stage);
                ins.addBindValue(r.section);
                ins.addBindValue(r.readAt);
                ins.addBindValue(r.accountId);
                if (!db_.exec(ins))
                    return false;
            }
            return true;
        });
    }
    return inTransaction(db_, [&] {
        size_t next = 0;
        while (next < reports.size()) {
            // Takes the longest run that still fits: 100 reports go as 64, 16, 16 and 4, in four
            // statements. The search cannot pass the end of the array, because the last run length
            // is 1 and at least one report is left.
            size_t run = 0;
            while (kReportRuns[run] > reports.size() - next)
                ++run;
            QSqlQuery &ins = db_.query(inserts[run].c_str());
            // Binds four values a report, in the column order of the VALUES list; the number bound
            // must match the run length the statement was built for.
            for (size_t i = next; i < next + kReportRuns[run]; ++i) {
                const SectionReport &r = reports[i];
                ins.addBindValue(r.accountId);
                ins.addBindValue(r.stage);
                ins.addBindValue(r.section);
                ins.addBindValue(r.readAt);
            }
            if (!db_.exec(ins))
                return false;
            next += kReportRuns[run];
        }
        return true;
    });
}

// Counts keys and values together, in characters as the database's LENGTH sees them; an account
// without entries gives 0, not null. Called inside a transaction, it includes the writes made
// there so far, which is how callers check the limit before they commit.
std::optional<qint64> Store::accountChars(const QString &accountId)
{
    QSqlQuery &size =
        db_.query("SELECT COALESCE(SUM(LENGTH(entry_key) + LENGTH(entry_value)), 0) FROM entries WHERE account_id = ?");
    size.addBindValue(accountId);
    if (!db_.exec(size) || !size.next())
        return std::nullopt;
    const qint64 chars = size.value(0).toLongLong();
    size.finish();
    return chars;
}

// Returns the new number, or nothing both when the statement fails and when the account does not
// exist, as the update then returns no row. The number counts only if the transaction commits; a
// rollback takes it back.
std::optional<qint64> Store::bumpCounter(const QString &accountId)
{
    // Also locks the account's row until the transaction ends, so writers of
    // one account take their turns, on any number of server instances.
    QSqlQuery &bump = db_.query("UPDATE accounts SET change_seq = change_seq + 1 WHERE id = ? RETURNING change_seq");
    bump.addBindValue(accountId);
    if (!db_.exec(bump) || !bump.next())
        return std::nullopt;
    const qint64 seq = bump.value(0).toLongLong();
    bump.finish();
    return seq;
}

// The outer optional is empty when the database failed, the inner one when the account has no such
// entry. Callers must test the outer one first.
std::optional<std::optional<std::string>> Store::readEntry(const QString &accountId, const std::string &key)
{
    QSqlQuery &find = db_.query("SELECT entry_value FROM entries WHERE account_id = ? AND entry_key = ?");
    find.addBindValue(accountId);
    find.addBindValue(q(key));
    if (!db_.exec(find))
        return std::nullopt;
    std::optional<std::string> value;
    if (find.next())
        value = find.value(0).toString().toStdString();
    find.finish();
    // Even when `value` is empty this returns a filled outer optional, so a missing entry is not
    // taken for a failure.
    return value;
}

// Inserts the entry or replaces the one with the same key. It does not compare with the old value,
// and `seq` must be the number bumpCounter() gave in the same transaction, or pulls could miss the
// change.
bool Store::writeEntry(const QString &accountId, const std::string &key, const std::string &value, qint64 seq,
                       qint64 now)
{
    QSqlQuery &up =
        db_.query("INSERT INTO entries (account_id, entry_key, entry_value, seq, updated_at)"
                  " VALUES (?, ?, ?, ?, ?) ON CONFLICT (account_id, entry_key) DO UPDATE SET"
                  " entry_value = excluded.entry_value, seq = excluded.seq, updated_at = excluded.updated_at");
    up.addBindValue(accountId);
    up.addBindValue(q(key));
    up.addBindValue(q(value));
    up.addBindValue(seq);
    up.addBindValue(now);
    return db_.exec(up);
}

// Applies a push as one transaction and returns the account's counter afterwards. All entries
// changed by the push share one number. An empty result means nothing was stored; `*full`, if
// given, tells an account over its size limit from a database failure.
std::optional<qint64> Store::applyEntries(const QString &accountId, const std::vector<IncomingEntry> &entries,
                                          qint64 now, bool *full)
{
    if (full)
        *full = false;
    if (!db_.begin())
        return std::nullopt;
    // The counter is raised before any entry is read because this takes the account's lock.
    // Otherwise two pushes could merge their read maps with the same old value, and the later one
    // would lose the other's additions.
    const std::optional<qint64> seq = bumpCounter(accountId);
    if (!seq) {
        db_.rollback();
        return std::nullopt;
    }
    bool changed = false;
    for (const IncomingEntry &e : entries) {
        // Read again for each entry, so a key that occurs twice in one push meets the value
        // written by its first occurrence.
        const auto existing = readEntry(accountId, e.key);
        if (!existing) {
            db_.rollback();
            return std::nullopt;
        }
        std::string value = e.value;
        if (e.key == kReadMapKey) {
            // A value that is not a read map is not stored: the merged map goes back instead.
            std::optional<std::string> merged = mergeReadMap(existing->value_or(std::string()), e.value);
            if (!merged)
                continue;
            value = std::move(*merged);
        }
        // An equal value keeps its old number, so other devices do not fetch it again. A missing
        // entry differs even from an empty string, so a new empty value is still written.
        if (*existing == value)
            continue;
        if (!writeEntry(accountId, e.key, value, *seq, now)) {
            db_.rollback();
            return std::nullopt;
        }
        changed = true;
    }
    // Nothing new was stored, so the raised counter is taken back. If it stood at 7 and became 8,
    // the rollback restores 7, and that is what the caller gets.
    if (!changed) {
        db_.rollback();
        return *seq - 1;
    }
    // Measured after all the writes, so the result of the push counts and not its steps:
    // shortening one entry can make room for another in the same push. Exactly kMaxAccountChars
    // still fits; one more undoes the whole push.
    const std::optional<qint64> chars = accountChars(accountId);
    if (!chars) {
        db_.rollback();
        return std::nullopt;
    }
    if (*chars > kMaxAccountChars) {
        db_.rollback();
        if (full)
            *full = true;
        return std::nullopt;
    }
    if (!db_.commit())
        return std::nullopt;
    return *seq;
}

// Reads the account's counter and the entries numbered above `since`. Rows are appended to
// `out->entries`, so the caller passes an empty one; deviceHash and everything are not set here.
// An unknown account returns false, like a failure.
bool Store::entriesSince(const QString &accountId, qint64 since, PulledAccount *out)
{
    if (!db_.ensureOpen())
        return false;
    // The counter first: an entry committed between the two reads is sent now
    // and again next time, never skipped.
    QSqlQuery &counter = db_.query("SELECT change_seq FROM accounts WHERE id = ?");
    counter.addBindValue(accountId);
    if (!db_.exec(counter) || !counter.next())
        return false;
    out->accountId = accountId;
    out->seq = counter.value(0).toLongLong();
    counter.finish();
    if (since > out->seq)
        since = 0; // a marker from before a restore: send everything
    // Entries written by one push share a number, so the key settles their order.
    QSqlQuery &rows = db_.query("SELECT entry_key, entry_value, seq FROM entries WHERE account_id = ? AND seq > ?"
                                " ORDER BY seq, entry_key");
    rows.addBindValue(accountId);
    rows.addBindValue(since);
    if (!db_.exec(rows))
        return false;
    while (rows.next())
        out->entries.push_back({rows.value(0).toString().toStdString(), rows.value(1).toString().toStdString(),
                                rows.value(2).toLongLong()});
    rows.finish();
    return true;
}

// Checks the token and reads the entries in one statement, in place of authenticate() followed by
// entriesSince(). Like the latter it appends to `out->entries`. `*expiresAt` is set once the token
// is found, even if it has expired, and is left alone for an unknown token.
Store::PullResult Store::pull(const QString &token, qint64 now, const QString &marker, PulledAccount *out,
                              qint64 *expiresAt)
{
    if (!db_.ensureOpen())
        return PullResult::Failed;
    QString prefix;
    qint64 since = 0;
    splitMarker(marker, &prefix, &since);
    // One statement sees one snapshot: the counter and the entries agree. A
    // marker of another account, or one ahead of the counter, means everything.
    QSqlQuery &q = db_.query(
        "SELECT a.id, t.expires_at, a.change_seq, t.device_hash, e.entry_key, e.entry_value, e.seq FROM tokens t"
        " JOIN devices d ON d.device_hash = t.device_hash"
        " JOIN accounts a ON a.id = d.account_id"
        " LEFT JOIN entries e ON e.account_id = a.id AND e.seq >"
        "   (CASE WHEN substr(a.id, 1, 8) = ? AND ? <= a.change_seq THEN ? ELSE 0 END)"
        " WHERE t.token_hash = ? ORDER BY e.seq, e.entry_key");
    // `since` is bound twice, once to compare with the counter and once as the lower bound. With
    // the counter at 9, a marker of this account at 5 selects entries above 5, while one at 12
    // falls back to 0 and selects them all.
    q.addBindValue(prefix);
    q.addBindValue(since);
    q.addBindValue(since);
    q.addBindValue(sha256Hex(token.toLatin1()));
    if (!db_.exec(q))
        return PullResult::Failed;
    // No row at all means the token is unknown. A known token yields at least one row, because the
    // left join keeps the account even when no entry is new.
    PullResult result = PullResult::Unauthorized;
    while (q.next()) {
        // Token and account columns repeat on each row, so they are read from the first one only.
        // An expired token stops here, before anything goes into `out`.
        if (result == PullResult::Unauthorized) {
            *expiresAt = q.value(1).toLongLong();
            if (*expiresAt <= now)
                break;
            result = PullResult::Ok;
            out->accountId = q.value(0).toString();
            out->seq = q.value(2).toLongLong();
            out->deviceHash = q.value(3).toString();
        }
        // A null key is the left join's filler row for an account with nothing to send, not an
        // entry.
        if (!q.isNull(4))
            out->entries.push_back(
                {q.value(4).toString().toStdString(), q.value(5).toString().toStdString(), q.value(6).toLongLong()});
    }
    q.finish();
    return result;
}

// Removes the account with everything tied to it and leaves one row in deletions for each of its
// devices. An id that matches nothing still returns true.
bool Store::deleteAccount(const QString &accountId, qint64 now)
{
    return inTransaction(db_, [&] {
        QSqlQuery &devices = db_.query("SELECT device_hash FROM devices WHERE account_id = ?");
        devices.addBindValue(accountId);
        if (!db_.exec(devices))
            return false;
        // The hashes are collected first so that the select is finished before the inserts begin,
        // and while the devices rows still exist.
        QStringList hashes;
        while (devices.next())
            hashes << devices.value(0).toString();
        devices.finish();
        for (const QString &h : hashes) {
            QSqlQuery &rec = db_.query("INSERT INTO deletions (device_hash, deleted_at) VALUES (?, ?)");
            rec.addBindValue(h);
            rec.addBindValue(now);
            if (!db_.exec(rec))
                return false;
        }
        // The order matters: tokens are found through the devices table, so they go before the
        // devices, and the account's own row goes last because the others refer to it.
        for (const char *sql :
             {"DELETE FROM tokens WHERE device_hash IN (SELECT device_hash FROM devices WHERE account_id = ?)",
              "DELETE FROM entries WHERE account_id = ?", "DELETE FROM reports WHERE account_id = ?",
              "DELETE FROM pair_codes WHERE account_id = ?", "DELETE FROM devices WHERE account_id = ?",
              "DELETE FROM accounts WHERE id = ?"}) {
            QSqlQuery &del = db_.query(sql);
            del.addBindValue(accountId);
            if (!db_.exec(del))
                return false;
        }
        return true;
    });
}

// An empty result with `*failed` false means the device is unknown; with `*failed` true the
// database did not answer. Unlike ensureDevice() it creates nothing and does not touch
// last_seen_at.
std::optional<QString> Store::accountOfDevice(const QString &deviceHash, bool *failed)
{
    *failed = false;
    if (!db_.ensureOpen()) {
        *failed = true;
        return std::nullopt;
    }
    QSqlQuery &find = db_.query("SELECT account_id FROM devices WHERE device_hash = ?");
    find.addBindValue(deviceHash);
    if (!db_.exec(find)) {
        *failed = true;
        return std::nullopt;
    }
    std::optional<QString> account;
    if (find.next())
        account = find.value(0).toString();
    find.finish();
    return account;
}

// Merges the whole account of the other device into `accountId`: all its devices, reports and
// entries move, and the emptied account is deleted. An unknown device gives Failed, the same as a
// database error.
LinkResult Store::linkDevice(const QString &accountId, const QString &otherDeviceHash, qint64 now)
{
    bool failed = false;
    const std::optional<QString> other = accountOfDevice(otherDeviceHash, &failed);
    if (failed || !other)
        return LinkResult::Failed;
    if (*other == accountId)
        return LinkResult::AlreadyLinked;
    bool tooLarge = false;
    const bool ok = inTransaction(db_, [&] {
        // Both accounts are bumped so that both rows are locked against pushes during the merge.
        // Only the first number is used, to stamp the entries taken over. If the other account has
        // vanished since the lookup, its bump finds no row and the link fails.
        const std::optional<qint64> seq = bumpCounter(accountId);
        if (!seq || !bumpCounter(*other))
            return false;
        QSqlQuery &rows = db_.query("SELECT entry_key, entry_value, updated_at FROM entries WHERE account_id = ?");
        rows.addBindValue(*other);
        if (!db_.exec(rows))
            return false;
        struct Row
        {
            std::string key, value;
            qint64 updatedAt;
        };
        // Held in memory so that the select is finished before the loop writes to the same table.
        std::vector<Row> moving;
        while (rows.next())
            moving.push_back({rows.value(0).toString().toStdString(), rows.value(1).toString().toStdString(),
                              rows.value(2).toLongLong()});
        rows.finish();
        for (const Row &r : moving) {
            QSqlQuery &mine =
                db_.query("SELECT entry_value, updated_at FROM entries WHERE account_id = ? AND entry_key = ?");
            mine.addBindValue(accountId);
            mine.addBindValue(q(r.key));
            if (!db_.exec(mine))
                return false;
            // Stays empty when this account's own entry is to be kept. A key it lacks is taken
            // over, read maps are merged, and otherwise the later updated_at wins: 200 against 150
            // takes the other's value, and a tie keeps its own.
            std::optional<std::string> value;
            if (!mine.next()) {
                value = r.value;
            } else if (r.key == kReadMapKey) {
                value = mergeReadMap(mine.value(0).toString().toStdString(), r.value);
            } else if (r.updatedAt > mine.value(1).toLongLong()) {
                value = r.value;
            }
            mine.finish();
            // The entry gets the new number and the time of the link, not its old ones, so devices
            // already on this account see it at their next pull.
            if (value && !writeEntry(accountId, r.key, *value, *seq, now))
                return false;
        }
        // The joined entries must fit in one account, as a push must.
        const std::optional<qint64> chars = accountChars(accountId);
        if (!chars)
            return false;
        // Leaving with false undoes the merge; the flag outside the lambda carries the reason,
        // which the plain bool cannot.
        if (*chars > kMaxAccountChars) {
            tooLarge = true;
            return false;
        }
        // The new account is bound first, the old one second. Tokens need no update: they belong
        // to a device hash, so sessions of the moved devices go on and now lead to this account.
        for (const char *sql : {"UPDATE reports SET account_id = ? WHERE account_id = ?",
                                "UPDATE devices SET account_id = ? WHERE account_id = ?"}) {
            QSqlQuery &move = db_.query(sql);
            move.addBindValue(accountId);
            move.addBindValue(*other);
            if (!db_.exec(move))
                return false;
        }
        // By now the entries have been copied or outvoted, and no device or report points to the
        // old account, so its row can go last.
        for (const char *sql : {"DELETE FROM entries WHERE account_id = ?",
                                "DELETE FROM pair_codes WHERE account_id = ?", "DELETE FROM accounts WHERE id = ?"}) {
            QSqlQuery &del = db_.query(sql);
            del.addBindValue(*other);
            if (!db_.exec(del))
                return false;
        }
        return true;
    });
    if (tooLarge)
        return LinkResult::TooLarge;
    return ok ? LinkResult::Linked : LinkResult::Failed;
}

namespace {
// No 0/O or 1/I: the code is read off one screen and typed into another.
constexpr char kCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// Drops dashes, spaces and other signs and makes letters upper case, so "abcde-fghjk" and "ABCDE
// FGHJK" give the same text and therefore the same hash.
QString normaliseCode(const QString &code)
{
    QString out;
    for (QChar c : code)
        if (c.isLetterOrNumber())
            out += c.toUpper();
    return out;
}
} // namespace

// Makes a code of ten characters that stands for the account until it expires. Each new code
// replaces the account's earlier one, so at most the latest can be redeemed.
std::optional<QString> Store::createPairCode(const QString &accountId, qint64 now, qint64 ttlMs)
{
    QString code;
    // bounded(32) gives 0 to 31, matching the alphabet's 24 letters and 8 digits; changing the
    // alphabet's length means changing this number too. Ten draws at 5 bits each make 50 bits.
    for (int i = 0; i < 10; ++i)
        code += QLatin1Char(kCodeAlphabet[QRandomGenerator::system()->bounded(32)]);
    const bool ok = inTransaction(db_, [&] {
        QSqlQuery &prune = db_.query("DELETE FROM pair_codes WHERE expires_at <= ? OR account_id = ?");
        prune.addBindValue(now);
        prune.addBindValue(accountId);
        if (!db_.exec(prune))
            return false;
        QSqlQuery &ins = db_.query("INSERT INTO pair_codes (code_hash, account_id, expires_at) VALUES (?, ?, ?)");
        // Hashed without the dash, the form normaliseCode() produces; the dash is added only to
        // the text returned.
        ins.addBindValue(sha256Hex(code.toLatin1()));
        ins.addBindValue(accountId);
        ins.addBindValue(now + ttlMs);
        return db_.exec(ins);
    });
    if (!ok)
        return std::nullopt;
    return code.left(5) + '-' + code.mid(5);
}

// Trades a code for its account, once. An unknown or expired code gives an empty result with
// `*failed` false; a database failure sets the flag.
std::optional<QString> Store::redeemPairCode(const QString &code, qint64 now, bool *failed)
{
    *failed = false;
    const QString hash = sha256Hex(normaliseCode(code).toUtf8());
    std::optional<QString> account;
    const bool ok = inTransaction(db_, [&] {
        QSqlQuery &find = db_.query("SELECT account_id, expires_at FROM pair_codes WHERE code_hash = ?");
        find.addBindValue(hash);
        if (!db_.exec(find))
            return false;
        if (find.next() && find.value(1).toLongLong() > now)
            account = find.value(0).toString();
        find.finish();
        // Deleted whether it was still valid or not, in the same transaction as the read, so a
        // code that was used does not work again. For an unknown code this matches no row and
        // still succeeds.
        QSqlQuery &del = db_.query("DELETE FROM pair_codes WHERE code_hash = ?");
        del.addBindValue(hash);
        return db_.exec(del);
    });
    // The account found above is passed on only if the deletion went through as well; otherwise
    // the code could still be in the table after being honoured.
    if (!ok) {
        *failed = true;
        return std::nullopt;
    }
    return account;
}
