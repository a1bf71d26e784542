#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace pw {

// The only source of "now". Rules that depend on the local calendar take the
// zone from here so tests can pin both the instant and the time zone.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    virtual QTimeZone timeZone() const = 0;

    // Now, expressed in the clock's local zone.
    QDateTime now() const { return toLocal(nowMs()); }
    QDateTime toLocal(qint64 msSinceEpoch) const
    {
        return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, timeZone());
    }
};

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }
};

// A clock that stands still until a test moves it.
class TestClock final : public Clock {
public:
    explicit TestClock(qint64 nowMs = 0, QTimeZone zone = QTimeZone::utc())
        : m_now(nowMs), m_zone(std::move(zone)) { }
    qint64 nowMs() const override { return m_now; }
    QTimeZone timeZone() const override { return m_zone; }
    void setNowMs(qint64 ms) { m_now = ms; }
    void setNow(const QDateTime &dt) { m_now = dt.toMSecsSinceEpoch(); }
    void advanceMs(qint64 ms) { m_now += ms; }
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }

private:
    qint64 m_now;
    QTimeZone m_zone;
};

} // namespace pw
