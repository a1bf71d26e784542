#pragma once
// Accounts, devices, tokens, sync entries, section reports, releases and
// deletion records on top of Database. Device ids, tokens and pairing codes
// are kept only as SHA-256 digests: the device id is what logs a device in,
// so it is treated like a password.

#include "database.h"
#include "pull_cache.h"
#include "sync_entries.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

struct Session
{
    QString accountId;
    QString deviceHash;
};

struct SectionReport
{
    QString accountId;
    QString stage;
    QString section;
    qint64 readAt = 0;
};

struct Release
{
    QString platform;
    qint64 versionCode = 0;
    QString versionName;
    QString notes;
    QString fileName; // served from the releases folder; empty for an external URL
    QString url;
    qint64 sizeBytes = 0;
    QString sha256;
    QString signature; // base64 Ed25519 detached signature, or empty
    bool forced = false;
    qint64 createdAt = 0;
};

struct AccountRow
{
    QString id;
    qint64 createdAt = 0;
    qint64 devices = 0;
    qint64 lastSeenAt = 0;
    qint64 entries = 0;
    qint64 reports = 0;
};

struct Stats
{
    qint64 readers = 0;
    qint64 activeReadersWeek = 0;
    qint64 sectionsWeek = 0;
    QList<QPair<QString, qint64>> perStage;
};

enum class LinkResult
{
    Linked,
    AlreadyLinked,
    TooLarge, // the joined entries would not fit in one account: nothing moved
    Failed
};

class Store
{
  public:
    explicit Store(Database &db) : db_(db) {}

    [[nodiscard]] static QString sha256Hex(QByteArrayView data);
    [[nodiscard]] static QString hashDeviceId(const QString &deviceId);
    [[nodiscard]] static QString newToken();

    // Finds or creates the device and its account, stores the token's digest.
    [[nodiscard]] std::optional<QString> login(const QString &deviceId, qint64 now, qint64 ttlMs);
    // nullopt: unknown, expired or revoked token. `failed` is set on a storage error.
    [[nodiscard]] std::optional<Session> authenticate(const QString &token, qint64 now, bool *failed);

    // Drops expired tokens and pairing codes.
    [[nodiscard]] bool pruneExpired(qint64 now);

    [[nodiscard]] bool addReport(const QString &accountId, const QString &stage, const QString &section, qint64 now);
    // Several reports in one transaction: all stored, or none.
    [[nodiscard]] bool addReports(const std::vector<SectionReport> &reports);

    // What one account may keep, in characters of keys and values: the bound of a pull's answer.
    static constexpr qint64 kMaxAccountChars = 2 * 1024 * 1024;

    // Applies entries; the account's change counter moves only when a stored
    // value changed. Returns the counter after the write. nullopt with `full`
    // set: the account would hold more than kMaxAccountChars, nothing is written.
    [[nodiscard]] std::optional<qint64>
    applyEntries(const QString &accountId, const std::vector<IncomingEntry> &entries, qint64 now, bool *full = nullptr);
    // Entries changed after `since` (0: all), and the counter to send back.
    [[nodiscard]] bool entriesSince(const QString &accountId, qint64 since, PulledAccount *out);

    enum class PullResult
    {
        Ok,
        Unauthorized,
        Failed
    };
    // The token check and the changed entries in one statement (one round trip
    // to the database for the most frequent call). `marker`: the "since" sent,
    // or empty for every entry. `expiresAt`: the token's expiry.
    [[nodiscard]] PullResult pull(const QString &token, qint64 now, const QString &marker, PulledAccount *out,
                                  qint64 *expiresAt);

    // Removes everything of the account and keeps one deletion record per device.
    [[nodiscard]] bool deleteAccount(const QString &accountId, qint64 now);
    // Moves every device of the other device's account into `accountId`, joining
    // their data, unless the joined entries would exceed kMaxAccountChars.
    [[nodiscard]] LinkResult linkDevice(const QString &accountId, const QString &otherDeviceHash, qint64 now);
    [[nodiscard]] std::optional<QString> accountOfDevice(const QString &deviceHash, bool *failed);
    [[nodiscard]] std::optional<QString> ensureDevice(const QString &deviceHash, qint64 now);

    [[nodiscard]] std::optional<QString> createPairCode(const QString &accountId, qint64 now, qint64 ttlMs);
    // The account the code belongs to; the code is used up.
    [[nodiscard]] std::optional<QString> redeemPairCode(const QString &code, qint64 now, bool *failed);

    [[nodiscard]] bool addRelease(const Release &r, bool replace, QString *error);
    [[nodiscard]] bool listReleases(QList<Release> *out);
    [[nodiscard]] std::optional<Release> latestRelease(const QString &platform, bool *failed);
    [[nodiscard]] bool forcedBetween(const QString &platform, qint64 after, qint64 upTo, bool *forced);
    [[nodiscard]] bool isReleaseFile(const QString &fileName, bool *known);

    [[nodiscard]] bool listAccounts(QList<AccountRow> *out);
    [[nodiscard]] bool deletionCount(qint64 *count);
    [[nodiscard]] bool stats(qint64 weekStart, Stats *out);

    Database &db() { return db_; }

  private:
    [[nodiscard]] std::optional<qint64> bumpCounter(const QString &accountId);
    // Characters of the account's keys and values.
    [[nodiscard]] std::optional<qint64> accountChars(const QString &accountId);
    [[nodiscard]] bool writeEntry(const QString &accountId, const std::string &key, const std::string &value,
                                  qint64 seq, qint64 now);
    [[nodiscard]] std::optional<std::optional<std::string>> readEntry(const QString &accountId, const std::string &key);

    Database &db_;
};
