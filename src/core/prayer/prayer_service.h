#pragma once

#include "prayer.h"
#include "platform/result.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

namespace pw {

struct AppContext;

// The reader's prayer list: three fixed sample prayers, then the prayers the
// reader added, kept in the preferences store under "prayer_list" (a key the
// sync does not carry) as a compact JSON list of records with text values.
//
// A stored value that cannot be read is left where it is and the list shows
// only the fixed prayers; the next addition first keeps that value aside
// under "kept_unreadable_prayer_list_<ms>", so nothing the reader wrote is
// ever deleted.
class PrayerService
{
  public:
    static const QString &storeKey();

    // The fixed prayers, then the added ones, in the order they were added.
    static QList<Prayer> loadIn(const AppContext &ctx);

    // Adds an active prayer dated today (local date) with the next id at the
    // end of the list. `title` and `content` are trimmed; an empty title adds
    // nothing (nullopt, no write). A failed save is reported and leaves the
    // list as it was.
    static Result<std::optional<Prayer>> addIn(AppContext &ctx, QString title, const QString &content);

    static const QList<Prayer> &fixedPrayers();

    // The stored list's codec: nullopt when the text is not a JSON list of
    // objects whose six fields are all text.
    static std::optional<QList<Prayer>> decode(const QByteArray &utf8);
    static QByteArray encode(const QList<Prayer> &prayers);
};

} // namespace pw
