/*
 * Adds one to the count kept in the context's preferences, as a read followed by a write; a failed
 * write is logged and also returned.
 */
#include "user_service.h"

#include "platform/app_context.h"
#include "platform/logging.h"
#include "protocol/pref_keys.h"

namespace pw {

namespace {

const QString kDaysKey = QLatin1String(keys::kDevotionalDays);

} // namespace

Status UserService::incrementDevotionalDaysIn(AppContext &ctx)
{
    PreferencesStore &prefs = *ctx.prefs;
    // Calls are not told apart by date: from a missing value, two calls give 2.
    const qint64 days = prefs.getInt(kDaysKey).value_or(0);
    if (!prefs.setInt(kDaysKey, days + 1)) {
        qCWarning(lcDevotional) << "\"devotional_days\" not saved; the new count is kept for this run";
        return Status::failure(QStringLiteral("devotional_days not saved"));
    }
    return Status::success();
}

} // namespace pw
