#pragma once
// Sync pulls answered from memory for a short time. A pull is by far the most
// frequent call, and its answer changes only when the account's entries, its
// devices or the token change. Keyed by the token's digest, an entry holds the
// session's account and expiry and the account's entries with their counters,
// so an answer for any "since" marker is cut from it without the database.
//
// Exact for writes made through this process: the handler that commits a
// write calls changed() (or changedAll()) before it answers, and every entry
// of that account stops being used. A write by another process on the same
// database (an operator's command, a second instance on one PostgreSQL) is
// seen once an entry's lifetime has passed. Lifetime 0 turns the cache off.

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

struct PulledEntry
{
    std::string key;
    std::string value; // JSON text
    qint64 seq = 0;
};

// One account's entries as a token's pull read them, oldest change first.
struct PulledAccount
{
    QString accountId;
    QString deviceHash; // of the token's device
    qint64 seq = 0;     // the account's change counter
    std::vector<PulledEntry> entries;
    QByteArray everything; // the answer to a pull without a usable marker
};

class PullCache
{
  public:
    // `maxBytes` bounds the keys and values held; past it, older entries go.
    PullCache(qint64 lifetimeMs, qint64 maxBytes);

    [[nodiscard]] bool enabled() const { return lifetimeMs_ > 0; }

    // Taken before the database is read; fill() keeps nothing if a write
    // through this process was announced in between.
    [[nodiscard]] quint64 epoch() const { return epoch_.load(); }

    // The account behind the token's digest, if known, unexpired and current.
    [[nodiscard]] std::shared_ptr<const PulledAccount> find(const QByteArray &tokenDigest, qint64 now) const;
    void fill(const QByteArray &tokenDigest, qint64 expiresAt, std::shared_ptr<const PulledAccount> account,
              quint64 epochBefore, qint64 now);

    // After a write to the account committed (entries, deletion, devices).
    void changed(const QString &accountId);
    // After a write whose accounts are not all known (pairing moves devices).
    void changedAll();

  private:
    struct Held
    {
        std::shared_ptr<const PulledAccount> account;
        qint64 expiresAt = 0;
        qint64 filledAt = 0;
        quint64 generation = 0; // of the account's slot, when filled
        quint64 everything = 0; // of changedAll(), when filled
        qint64 bytes = 0;
    };
    struct Shard
    {
        mutable std::mutex lock;
        std::unordered_map<std::string, Held> held;
        qint64 bytes = 0;
    };
    static constexpr size_t kShards = 16;
    static constexpr size_t kSlots = 4096; // account generations, by hash: a collision only drops more

    [[nodiscard]] Shard &shardOf(const QByteArray &digest) const;
    [[nodiscard]] std::atomic<quint64> &slotOf(const QString &accountId) const;

    const qint64 lifetimeMs_;
    const qint64 maxShardBytes_;
    mutable std::array<Shard, kShards> shards_;
    mutable std::array<std::atomic<quint64>, kSlots> slots_{};
    std::atomic<quint64> everything_{0};
    std::atomic<quint64> epoch_{0};
};

// The answer to a pull from `account`, for the marker the app sent.
[[nodiscard]] QByteArray pullAnswer(const PulledAccount &account, const QString &marker);
// The answer to a pull without a usable marker: every entry.
[[nodiscard]] QByteArray everythingAnswer(const PulledAccount &account);
