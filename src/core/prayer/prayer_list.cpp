/*
 * Holds no prayers itself: reads and additions go through PrayerService to the preferences store,
 * whose change signal is relayed here.
 */
#include "prayer_list.h"

#include "platform/app_context.h"
#include "prayer_service.h"
#include "protocol/pref_keys.h"

namespace pw {

PrayerList::PrayerList(std::shared_ptr<AppContext> context, QObject *parent)
    : QObject(parent), m_ctx(std::move(context))
{
    connect(m_ctx->prefs.get(), &PreferencesStore::changed, this, [this](const QString &key) {
        // An empty key names no single entry, so it counts as touching the list.
        if (key.isEmpty() || key == QLatin1String(keys::kPrayerList))
            Q_EMIT changed();
    });
}

PrayerList::~PrayerList() = default;

QList<Prayer> PrayerList::all() const { return PrayerService::loadIn(*m_ctx); }

Result<std::optional<Prayer>> PrayerList::add(const QString &title, const QString &content)
{
    auto result = PrayerService::addIn(*m_ctx, title, content);
    // A blank title succeeds with nullopt, so success alone does not permit the dereference.
    if (result && result.value())
        Q_EMIT added(*result.value());
    return result;
}

} // namespace pw
