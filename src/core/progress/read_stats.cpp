#include "read_stats.h"

#include <QSet>
#include <limits>
#include <optional>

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

namespace {

// Local calendar day (Julian day number) of an instant. The zone's offset is
// looked up once per stretch between two transitions: marks come mostly in
// time order, so a long history costs a handful of zone look-ups.
class LocalDays
{
  public:
    explicit LocalDays(QTimeZone zone) : m_zone(std::move(zone)) {}

    std::optional<qint64> dayOf(qint64 ms)
    {
        if (ms < m_from || ms >= m_until) {
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
            if (!at.isValid())
                return std::nullopt;
            m_offsetMs = qint64(m_zone.offsetFromUtc(at)) * 1000;
            m_from = ms;
            m_until = std::numeric_limits<qint64>::max();
            if (m_zone.hasTransitions()) {
                // None after this one: the offset holds from here on.
                const QDateTime next = m_zone.nextTransition(at).atUtc;
                if (next.isValid())
                    m_until = next.toMSecsSinceEpoch();
            }
        }
        const qint64 local = ms + m_offsetMs;
        constexpr qint64 dayMs = 86400000;
        const qint64 days = local / dayMs - ((local % dayMs) < 0 ? 1 : 0);
        return days + 2440588; // Julian day of 1970-01-01
    }

  private:
    QTimeZone m_zone;
    qint64 m_from = 0;
    qint64 m_until = 0; // empty stretch: the first call looks up
    qint64 m_offsetMs = 0;
};

} // namespace

int readingStreak(const ReadMap &map, const Clock &clock)
{
    if (map.isEmpty())
        return 0;
    LocalDays local(clock.timeZone());
    QSet<qint64> days;
    days.reserve(map.size());
    for (const auto &e : map.entries()) {
        // Instants beyond what a calendar can hold have no day.
        if (e.ms > qint64(1) << 52 || e.ms < -(qint64(1) << 52))
            continue;
        if (const auto d = local.dayOf(e.ms))
            days.insert(*d);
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
