#pragma once

#include "platform/result.h"

#include <QCoro/QCoroTask>

namespace pw {

struct AppContext;

// The reader's own counters: the days on which the devotional was completed.
class UserService
{
  public:
    // "devotional_days" + 1 (missing counts as 0). A failed save keeps the new
    // count in memory for this run and reports the failure.
    static Status incrementDevotionalDaysIn(AppContext &ctx);
};

} // namespace pw
