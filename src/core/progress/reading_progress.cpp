/*
 * Stores read marks and answers questions about them, decoding the map afresh from the preferences
 * for each query instead of keeping a copy. A mark goes through AccessService into the store, and
 * the store's change signal then moves the revision and tells the views, so a local mark and a
 * synced one take the same path.
 */
#include "reading_progress.h"

#include "content/stage_ids.h"
#include "platform/app_context.h"
#include "progress/access_service.h"
#include "progress/read_stats.h"
#include "protocol/pref_keys.h"

#include <QPointer>

namespace pw {

ReadingProgress::ReadingProgress(std::shared_ptr<AppContext> context, QObject *parent)
    : QObject(parent), m_ctx(std::move(context))
{
    // One path for every change of the map, whoever wrote it.
    connect(m_ctx->prefs.get(), &PreferencesStore::changed, this, [this](const QString &key) {
        // An empty key stands for the whole store, so clearing it counts as a change of the map.
        // The revision rises before the signal, so a binding woken by it reads the new number.
        if (key.isEmpty() || key == QLatin1String(keys::kReadMap)) {
            ++m_revision;
            Q_EMIT statisticsChanged();
        }
    });
}

ReadingProgress::~ReadingProgress() = default;

QCoro::Task<Status> ReadingProgress::markRead(QString stageId, QString sectionId)
{
    const Status stored = AccessService::markReadLocal(*m_ctx, stageId, sectionId);
    if (!stored)
        co_return stored;
    Q_EMIT marked(stageId, sectionId);
    // Not awaited: the caller gets the local result without waiting for a server.
    auto report = AccessService::reportInBackground(m_ctx, stageId, sectionId);
    Q_UNUSED(report);
    co_return stored;
}

ReadMap ReadingProgress::readMap() const { return AccessService::readMapIn(*m_ctx->prefs); }

QSet<QString> ReadingProgress::readEverSections(const QString &stageId) const
{
    const QString prefix = stageId + QLatin1Char('.');
    QSet<QString> out;
    const ReadMap map = readMap(); // kept alive for the loop
    for (const auto &e : map.entries()) {
        // The dot in the prefix keeps stage_1 from matching keys of stage_10; the size test drops
        // a key with nothing after the dot.
        if (e.key.startsWith(prefix) && e.key.size() > prefix.size())
            out.insert(e.key.mid(prefix.size()));
    }
    return out;
}

bool ReadingProgress::wasReadEver(const QString &stageId, const QString &sectionId) const
{
    return readMap().contains(ReadMap::keyFor(stageId, sectionId));
}

int ReadingProgress::readSections(const QString &stageId) const
{
    if (stageId.isEmpty())
        return 0;
    const QString prefix = stageId + QLatin1Char('.');
    int n = 0;
    const ReadMap map = readMap();
    for (const ReadMap::Entry &e : map.entries()) {
        if (e.key.startsWith(prefix) && isNumberedSectionId(e.key.mid(prefix.size())))
            ++n;
    }
    return n;
}

// The qualifier is needed because the member's name hides the free function.
int ReadingProgress::weeklyReadCount() const { return pw::weeklyReadCount(readMap(), m_ctx->clock->nowMs()); }

const Clock &ReadingProgress::clock() const { return *m_ctx->clock; }

} // namespace pw
