#include "pull_cache.h"

#include "sync_entries.h"

#include <QHash>

PullCache::PullCache(qint64 lifetimeMs, qint64 maxBytes)
    : lifetimeMs_(lifetimeMs), maxShardBytes_(std::max<qint64>(maxBytes / qint64(kShards), 1))
{
}

PullCache::Shard &PullCache::shardOf(const QByteArray &digest) const
{
    return shards_[static_cast<size_t>(qHash(digest)) % kShards];
}

std::atomic<quint64> &PullCache::slotOf(const QString &accountId) const
{
    return slots_[static_cast<size_t>(qHash(accountId)) % kSlots];
}

std::shared_ptr<const PulledAccount> PullCache::find(const QByteArray &tokenDigest, qint64 now) const
{
    if (!enabled())
        return nullptr;
    Shard &shard = shardOf(tokenDigest);
    const std::lock_guard guard(shard.lock);
    const auto it = shard.held.find(tokenDigest.toStdString());
    if (it == shard.held.end())
        return nullptr;
    const Held &h = it->second;
    if (now >= h.expiresAt || now - h.filledAt >= lifetimeMs_ || h.everything != everything_.load() ||
        h.generation != slotOf(h.account->accountId).load()) {
        shard.bytes -= h.bytes;
        shard.held.erase(it);
        return nullptr;
    }
    return h.account;
}

void PullCache::fill(const QByteArray &tokenDigest, qint64 expiresAt, std::shared_ptr<const PulledAccount> account,
                     quint64 epochBefore, qint64 now)
{
    if (!enabled() || !account)
        return;
    // The order matters: a write bumps the epoch before the account's slot, so
    // a slot read here that already moved is always caught by the epoch check.
    const quint64 generation = slotOf(account->accountId).load();
    const quint64 everything = everything_.load();
    if (epoch_.load() != epochBefore)
        return; // a write landed while the database was read: the answer may be older
    qint64 bytes = 256 + account->everything.size();
    for (const PulledEntry &e : account->entries)
        bytes += qint64(e.key.size() + e.value.size()) + 64;
    if (bytes > maxShardBytes_ / 4)
        return; // one large account must not push everyone else out
    Shard &shard = shardOf(tokenDigest);
    const std::lock_guard guard(shard.lock);
    if (shard.bytes + bytes > maxShardBytes_) {
        shard.held.clear(); // the simplest bound: start the shard afresh
        shard.bytes = 0;
    }
    Held &h = shard.held[tokenDigest.toStdString()];
    shard.bytes += bytes - h.bytes;
    h = Held{std::move(account), expiresAt, now, generation, everything, bytes};
}

void PullCache::changed(const QString &accountId)
{
    epoch_.fetch_add(1);
    slotOf(accountId).fetch_add(1);
}

void PullCache::changedAll()
{
    epoch_.fetch_add(1);
    everything_.fetch_add(1);
}

namespace {
QByteArray answerFrom(const PulledAccount &account, qint64 since)
{
    std::string out = "{\"entries\":[";
    bool first = true;
    for (const PulledEntry &e : account.entries) {
        if (e.seq <= since)
            continue;
        if (!first)
            out += ',';
        first = false;
        out += "{\"key\":" + jsonString(e.key) + ",\"value\":" + e.value + '}';
    }
    out += "],\"server_time\":\"" + changeMarker(account.accountId, account.seq).toStdString() + "\"}";
    return QByteArray::fromStdString(out);
}
} // namespace

QByteArray everythingAnswer(const PulledAccount &account) { return answerFrom(account, 0); }

QByteArray pullAnswer(const PulledAccount &account, const QString &marker)
{
    QString prefix;
    qint64 since = 0;
    splitMarker(marker, &prefix, &since);
    // A marker of another account, or one ahead of the counter, means everything.
    if (prefix != account.accountId.left(8) || since > account.seq || since <= 0)
        return account.everything.isNull() ? everythingAnswer(account) : account.everything;
    return answerFrom(account, since);
}
