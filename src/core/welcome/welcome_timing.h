#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace pw {

// Clock rules of the welcome screen: the entrance's timing curves and the
// countdown to the next salon meeting. Plain functions of their inputs, so the
// screen's timeline and the countdown can be checked at fixed instants.
class WelcomeTiming
{
  public:
    // Length of the timed entrance, in milliseconds.
    static constexpr double bootMs = 3200.0;

    // (t - start) / duration clamped to [0, 1]; all in milliseconds.
    [[nodiscard]] static double _stage(double t, double start, double duration);

    // The cubic ease-out curve with control points (0, 0) and (0.58, 1),
    // solved for x exactly (no lookup table): maps 0 to 0 and 1 to 1.
    [[nodiscard]] static double easeOut(double x);

    // easeOut(_stage(t, start, duration)): the progress of an entrance step.
    [[nodiscard]] static double eased(double t, double start, double duration)
    {
        return easeOut(_stage(t, start, duration));
    }

    // The road animation's value v in [0, 1) at `ms`: one cycle per 26.4 s.
    static constexpr double roadCycleMs = 26400.0;
    [[nodiscard]] static double roadValue(double ms);
    // The breathing pulse at `ms`: 0 → 1 over 1.8 s, back to 0 over the next.
    static constexpr double pulseHalfMs = 1800.0;
    [[nodiscard]] static double pulseValue(double ms);

    // Decimal with "," before every group of three digits from the right.
    [[nodiscard]] static QString _fmtNum(qint64 n);

    // Time from `now` to the next Friday 19:30 local time that is strictly
    // later than `now`, in milliseconds. The Friday is found in whole 24-hour
    // steps from today's 19:30, and one week is 604800 s.
    [[nodiscard]] static qint64 _remaining(const QDateTime &now);

    // Two digits at least: 7 -> "07", 12 -> "12".
    [[nodiscard]] static QString _pad(qint64 value);

    struct Countdown
    {
        QString days, hours, minutes, seconds;
    };
    // The four countdown cells for a remaining time in milliseconds.
    [[nodiscard]] static Countdown cells(qint64 remainingMs);
};

} // namespace pw
