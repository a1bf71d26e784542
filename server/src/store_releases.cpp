// The Store's releases and what the operator's commands read (accounts,
// deletions, statistics).

#include "store.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
// Columns are read by position, so these indexes must follow the order of RELEASE_COLUMNS: 0 is
// platform, 10 is created_at. A NULL file_name, url or signature becomes an empty string, which
// undoes the mapping addRelease makes.
Release releaseFrom(const QSqlQuery &r)
{
    Release x;
    x.platform = r.value(0).toString();
    x.versionCode = r.value(1).toLongLong();
    x.versionName = r.value(2).toString();
    x.notes = r.value(3).toString();
    x.fileName = r.value(4).toString();
    x.url = r.value(5).toString();
    x.sizeBytes = r.value(6).toLongLong();
    x.sha256 = r.value(7).toString();
    x.signature = r.value(8).toString();
    x.forced = r.value(9).toLongLong() != 0;
    x.createdAt = r.value(10).toLongLong();
    return x;
}
// A macro rather than a constant, because the compiler joins it to the string literals around it.
// Its eleven names set the order for addRelease's placeholders and bindings as well as for
// releaseFrom, so a new column has to be added in all of them.
#define RELEASE_COLUMNS                                                                                                \
    "platform, version_code, version_name, notes, file_name, url, size_bytes, sha256, signature,"                      \
    " forced, created_at"
} // namespace

// With `replace`, the row of the same platform and version code is deleted in the same transaction
// as the insert. If there is no such row the delete matches nothing and still succeeds, so
// `replace` also works for a new version.
bool Store::addRelease(const Release &r, bool replace, QString *error)
{
    const bool ok = inTransaction(db_, [&] {
        if (replace) {
            QSqlQuery &del = db_.query("DELETE FROM releases WHERE platform = ? AND version_code = ?");
            del.addBindValue(r.platform);
            del.addBindValue(r.versionCode);
            if (!db_.exec(del))
                return false;
        }
        QSqlQuery &ins =
            db_.query("INSERT INTO releases (" RELEASE_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        ins.addBindValue(r.platform);
        ins.addBindValue(r.versionCode);
        ins.addBindValue(r.versionName);
        ins.addBindValue(r.notes.isNull() ? QString("") : r.notes); // no notes: empty, not NULL
        // Empty file names, URLs and signatures are bound as NULL. SQL equality does not match
        // NULL, so isReleaseFile called with an empty name finds none of these rows.
        ins.addBindValue(r.fileName.isEmpty() ? QVariant() : QVariant(r.fileName));
        ins.addBindValue(r.url.isEmpty() ? QVariant() : QVariant(r.url));
        ins.addBindValue(r.sizeBytes);
        ins.addBindValue(r.sha256);
        ins.addBindValue(r.signature.isEmpty() ? QVariant() : QVariant(r.signature));
        ins.addBindValue(r.forced ? 1 : 0);
        ins.addBindValue(r.createdAt);
        return db_.exec(ins);
    });
    if (!ok)
        *error = db_.lastError();
    return ok;
}

bool Store::listReleases(QList<Release> *out)
{
    QSqlQuery &all = db_.query("SELECT " RELEASE_COLUMNS " FROM releases ORDER BY platform, version_code");
    if (!db_.exec(all))
        return false;
    while (all.next())
        out->append(releaseFrom(all));
    all.finish();
    return true;
}

// nullopt with `failed` false means the platform has no release. The highest version code wins,
// not the latest date: if 11 is created after 12, the answer is still 12.
std::optional<Release> Store::latestRelease(const QString &platform, bool *failed)
{
    *failed = false;
    if (!db_.ensureOpen()) {
        *failed = true;
        return std::nullopt;
    }
    QSqlQuery &top =
        db_.query("SELECT " RELEASE_COLUMNS " FROM releases WHERE platform = ? ORDER BY version_code DESC LIMIT 1");
    top.addBindValue(platform);
    if (!db_.exec(top)) {
        *failed = true;
        return std::nullopt;
    }
    std::optional<Release> r;
    if (top.next())
        r = releaseFrom(top);
    top.finish();
    return r;
}

// The range leaves out `after` and includes `upTo`: going from 10 to 14, a forced 12 or 14 counts
// and a forced 10 does not. The return value only tells whether the query worked; `forced` is left
// untouched when it did not.
bool Store::forcedBetween(const QString &platform, qint64 after, qint64 upTo, bool *forced)
{
    QSqlQuery &f = db_.query("SELECT COUNT(*) FROM releases WHERE platform = ? AND version_code > ?"
                             " AND version_code <= ? AND forced = 1");
    f.addBindValue(platform);
    f.addBindValue(after);
    f.addBindValue(upTo);
    if (!db_.exec(f) || !f.next())
        return false;
    *forced = f.value(0).toLongLong() > 0;
    f.finish();
    return true;
}

bool Store::isReleaseFile(const QString &fileName, bool *known)
{
    if (!db_.ensureOpen())
        return false;
    QSqlQuery &f = db_.query("SELECT COUNT(*) FROM releases WHERE file_name = ?");
    f.addBindValue(fileName);
    if (!db_.exec(f) || !f.next())
        return false;
    *known = f.value(0).toLongLong() > 0;
    f.finish();
    return true;
}

bool Store::listAccounts(QList<AccountRow> *out)
{
    // The LEFT JOIN keeps accounts without reports, and COALESCE turns their NULL count into 0.
    // MAX over no devices is NULL too, which toLongLong reads as 0. The column order must match
    // AccountRow's fields, which are filled by position below.
    QSqlQuery &all = db_.query("SELECT a.id, a.created_at,"
                               " (SELECT COUNT(*) FROM devices d WHERE d.account_id = a.id),"
                               " (SELECT MAX(last_seen_at) FROM devices d WHERE d.account_id = a.id),"
                               " (SELECT COUNT(*) FROM entries e WHERE e.account_id = a.id),"
                               " COALESCE(r.count, 0)"
                               " FROM accounts a LEFT JOIN (SELECT account_id, COUNT(*) AS count FROM reports"
                               " GROUP BY account_id) r ON r.account_id = a.id ORDER BY a.created_at, a.id");
    if (!db_.exec(all))
        return false;
    while (all.next())
        out->append({all.value(0).toString(), all.value(1).toLongLong(), all.value(2).toLongLong(),
                     all.value(3).toLongLong(), all.value(4).toLongLong(), all.value(5).toLongLong()});
    all.finish();
    return true;
}

bool Store::deletionCount(qint64 *count)
{
    QSqlQuery &c = db_.query("SELECT COUNT(*) FROM deletions");
    if (!db_.exec(c) || !c.next())
        return false;
    *count = c.value(0).toLongLong();
    c.finish();
    return true;
}

// `out` is filled query by query, so after a failure it may hold part of the figures. perStage is
// appended to, not cleared.
bool Store::stats(qint64 weekStart, Stats *out)
{
    QSqlQuery &readers = db_.query("SELECT COUNT(*) FROM accounts");
    if (!db_.exec(readers) || !readers.next())
        return false;
    out->readers = readers.value(0).toLongLong();
    readers.finish();
    // A section reported twice by one reader counts once.
    QSqlQuery &week = db_.query("SELECT COUNT(DISTINCT account_id), COUNT(*) FROM"
                                " (SELECT DISTINCT account_id, stage, section FROM reports WHERE read_at >= ?) w");
    // If A reports section 1 twice and section 2 once, and B reports section 1, all in one stage,
    // the inner DISTINCT leaves three rows: two active readers, three sections.
    week.addBindValue(weekStart);
    if (!db_.exec(week) || !week.next())
        return false;
    out->activeReadersWeek = week.value(0).toLongLong();
    out->sectionsWeek = week.value(1).toLongLong();
    week.finish();
    QSqlQuery &stages = db_.query("SELECT stage, COUNT(*) FROM"
                                  " (SELECT DISTINCT account_id, stage, section FROM reports WHERE read_at >= ?) w"
                                  " GROUP BY stage ORDER BY stage");
    stages.addBindValue(weekStart);
    if (!db_.exec(stages))
        return false;
    while (stages.next())
        out->perStage.append({stages.value(0).toString(), stages.value(1).toLongLong()});
    stages.finish();
    return true;
}
