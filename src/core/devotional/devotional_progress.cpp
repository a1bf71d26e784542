/*
 * Offers the devotional rules and the day count as one QObject, passing the work on to
 * DevotionalService and UserService and reading the count from the preferences on each call.
 */
#include "devotional_progress.h"

#include "devotional_service.h"
#include "user_service.h"
#include "platform/app_context.h"
#include "protocol/pref_keys.h"

namespace pw {

DevotionalProgress::DevotionalProgress(std::shared_ptr<AppContext> context, QObject *parent)
    : QObject(parent), m_ctx(std::move(context))
{
    // Naming this as the context object ends the connection when the object is destroyed, so the
    // lambda cannot run on it afterwards.
    connect(m_ctx->prefs.get(), &PreferencesStore::changed, this, [this](const QString &key) {
        for (const char *mine : {keys::kDevotionalPtr, keys::kDevotionalDate, keys::kDevotionalSunPtr,
                                 keys::kDevotionalSunDate, keys::kDevotionalDays}) {
            // An empty key counts as touching these keys too. Returning after the first hit gives
            // one signal per store change.
            if (key.isEmpty() || key == QLatin1String(mine)) {
                Q_EMIT changed();
                return;
            }
        }
    });
}

DevotionalProgress::~DevotionalProgress() = default;

QCoro::Task<Result<DevotionalEntry>> DevotionalProgress::today() { return DevotionalService::today(m_ctx); }

QCoro::Task<Result<DevotionalEntry>> DevotionalProgress::entry(QString id) { return DevotionalService::entry(id); }

Status DevotionalProgress::completeDay()
{
    const Status saved = UserService::incrementDevotionalDaysIn(*m_ctx);
    // The count is read after the save, and a failed save announces nothing.
    if (saved)
        Q_EMIT dayCompleted(days());
    return saved;
}

int DevotionalProgress::days() const
{
    return int(m_ctx->prefs->getInt(QLatin1String(keys::kDevotionalDays)).value_or(0));
}

} // namespace pw
