#pragma once

#include "platform/clock.h"
#include "protocol/read_map.h"

namespace pw {

// Statistics of the read map, for the home page and the profile page.

// The week is a rolling window ending now, not a calendar week.
inline constexpr qint64 kReadWeekMs = 604800000; // 7 × 24 h

// Marks whose age is at most one week (marks in the future count too).
int weeklyReadCount(const ReadMap &map, qint64 nowMs);

// The highest stage in which anything was ever marked: for each key the first
// "stage_" + digits + "." in it gives the number; 0 when no key has one.
int currentStage(const ReadMap &map);

// Consecutive local calendar days with a mark, counted back from today, or
// from yesterday while today has none yet; 0 when neither has a mark.
int readingStreak(const ReadMap &map, const Clock &clock);

} // namespace pw
