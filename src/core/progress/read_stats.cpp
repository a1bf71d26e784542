#include "read_stats.h"

#include <QSet>
#include <limits>

namespace pw {

int weeklyReadCount(const ReadMap &map, qint64 nowMs)
{
    // now - value <= week, written so that no subtraction can overflow.
    const qint64 oldest = nowMs - kReadWeekMs;
    int count = 0;
    for (const auto &e : map.entries())
        if (e.ms >= oldest)
            ++count;
    return count;
}

namespace {

// The number of the first "stage_<digits>." in the key, or -1.
qint64 stageNumberIn(QStringView key)
{
    constexpr QStringView marker = u"stage_";
    qsizetype from = 0;
    while (true) {
        const qsizetype at = key.indexOf(marker, from);
        if (at < 0)
            return -1;
        qsizetype i = at + marker.size();
        qint64 n = 0;
        const qsizetype digitsStart = i;
        while (i < key.size() && key[i] >= u'0' && key[i] <= u'9') {
            const int d = key[i].unicode() - u'0';
            n = n > (std::numeric_limits<qint64>::max() - d) / 10 ? std::numeric_limits<qint64>::max() : n * 10 + d;
            ++i;
        }
        if (i > digitsStart && i < key.size() && key[i] == u'.')
            return n;
        from = at + 1;
    }
}

} // namespace

int currentStage(const ReadMap &map)
{
    qint64 best = 0;
    for (const auto &e : map.entries())
        best = std::max(best, stageNumberIn(e.key));
    return int(std::min<qint64>(best, std::numeric_limits<int>::max()));
}

int readingStreak(const ReadMap &map, const Clock &clock)
{
    if (map.isEmpty())
        return 0;
    const QTimeZone zone = clock.timeZone();
    QSet<qint64> days;
    days.reserve(map.size());
    for (const auto &e : map.entries()) {
        const QDate d = QDateTime::fromMSecsSinceEpoch(e.ms, zone).date();
        if (d.isValid())
            days.insert(d.toJulianDay());
    }
    qint64 day = clock.toLocal(clock.nowMs()).date().toJulianDay();
    if (!days.contains(day))
        --day;
    int streak = 0;
    while (days.contains(day)) {
        ++streak;
        --day;
    }
    return streak;
}

} // namespace pw
