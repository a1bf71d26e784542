#pragma once

#include "devotional_entry.h"
#include "content/content_service.h"
#include "content/handbook_records.h"
#include "lamp_entry.h"
#include "platform/result.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <array>
#include <memory>

namespace pw {

struct AppContext;

// The choice of today's verse: one lamp of the handbook per weekday on which
// the devotional is asked for, one of seven fixed verses on Sundays.
//
// The lamp list and the stage index are loaded once per process and kept (an
// empty list too); a failed load keeps nothing, so the next request tries again.
class DevotionalService
{
  public:
    // Today's entry by the installed clock's local calendar. On a Sunday only
    // the Sunday pointer moves and no asset is read; on a weekday an empty
    // lamp list gives the fallback entry and moves nothing. Fails when the
    // lamp list or the stage index is missing or damaged.
    static QCoro::Task<Result<DevotionalEntry>> today();
    static QCoro::Task<Result<DevotionalEntry>> today(std::shared_ptr<AppContext> ctx);

    // The entry an id names, as today() chose it, without moving any
    // pointer: a lamp by its stage and section ("stage_03/3.2"), a Sunday
    // verse by its place ("sunday/4"), or "fallback". Fails for an id that
    // names nothing, and as today() does when a file is missing or damaged.
    static QCoro::Task<Result<DevotionalEntry>> entry(QString id);
    // The id of an entry for entry(): what a screen hands on so that the
    // next one shows exactly this entry, also after midnight.
    static QString entryId(const DevotionalEntry &entry);

    // Moves the pointer under `pointerKey` by one (modulo `count`) the first
    // time it is asked on a local day other than the one under `dateKey`,
    // writing the date first, then the pointer; returns the pointer clamped
    // to 0 … count − 1. A count below 1 gives 0 and touches nothing.
    static QCoro::Task<int> _advancePtr(QString pointerKey, QString dateKey, int count, QDateTime now);
    static QCoro::Task<int> _advancePtr(std::shared_ptr<AppContext> ctx, QString pointerKey, QString dateKey, int count,
                                        QDateTime now);

    // "第" + stage number + "程 · " + theme + " · " + section. The theme is the
    // stage's "theme", or its "title" up to the first "｜" when that is empty.
    static QCoro::Task<Result<QString>> _sourceLabel(LampEntry lamp);

    static QCoro::Task<Result<QList<LampEntry>>> _loadLamps();
    static QCoro::Task<Result<QMap<QString, StageSummary>>> _loadStages();
    // The content loader these rules read the lamps and stage summaries with.
    static ContentService &content();

    // The seven Sunday verses, index 0–6.
    static const std::array<SundayVerse, 7> &sundayVerses();

    // Local date as year-month-day without leading zeros ("2026-1-5").
    static QString dateText(const QDate &date);

    // Forgets both caches (a new context in tests).
    static void clearCaches();
};

} // namespace pw
