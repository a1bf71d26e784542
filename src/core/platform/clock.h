#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <chrono>

namespace pw {

// The only source of "now". Rules that depend on the local calendar take the
// zone from here so tests can pin both the instant and the time zone.
class Clock
{
  public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    virtual QTimeZone timeZone() const = 0;
    // Microseconds since 1970, for the few stamps that carry them; clocks
    // that only know milliseconds answer whole milliseconds.
    virtual qint64 nowUs() const { return nowMs() * 1000; }

    // Now, expressed in the clock's local zone.
    QDateTime now() const { return toLocal(nowMs()); }
    QDateTime toLocal(qint64 msSinceEpoch) const { return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, timeZone()); }
};

class SystemClock final : public Clock
{
  public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }
    qint64 nowUs() const override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
};

// A clock that stands still until a test moves it.
class TestClock final : public Clock
{
  public:
    explicit TestClock(qint64 nowMs = 0, QTimeZone zone = QTimeZone::utc()) : m_now(nowMs), m_zone(std::move(zone)) {}
    qint64 nowMs() const override { return m_now; }
    QTimeZone timeZone() const override { return m_zone; }
    qint64 nowUs() const override { return m_now * 1000 + m_extraUs; }
    void setNowMs(qint64 ms)
    {
        m_now = ms;
        m_extraUs = 0;
    }
    // An instant with microseconds (assumed after 1970).
    void setNowUs(qint64 us)
    {
        m_now = us / 1000;
        m_extraUs = int(us % 1000);
    }
    void setNow(const QDateTime &dt) { setNowMs(dt.toMSecsSinceEpoch()); }
    void advanceMs(qint64 ms) { m_now += ms; }
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }

  private:
    qint64 m_now;
    int m_extraUs = 0;
    QTimeZone m_zone;
};

} // namespace pw
