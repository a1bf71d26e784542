#include "welcome_timing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pw {

double WelcomeTiming::_stage(double t, double start, double duration)
{
    if (duration <= 0)
        return t >= start ? 1.0 : 0.0;
    return std::clamp((t - start) / duration, 0.0, 1.0);
}

// The curve's parameter s gives x(s) = 1.74 s² − 0.74 s³ and y(s) = 3 s² − 2 s³.
// x(s) rises strictly on (0, 1], so x = X has exactly one root there; it is
// one of the three real roots of 0.74 s³ − 1.74 s² + X = 0, taken from the
// trigonometric form and polished with Newton steps to full precision.
double WelcomeTiming::easeOut(double x)
{
    if (!(x > 0.0))
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    constexpr double a = -1.74 / 0.74; // s³ + a s² + c = 0
    const double c = x / 0.74;
    // Depressed cubic in u = s + a / 3: u³ + p u + q = 0.
    const double p = -a * a / 3.0;
    const double q = 2.0 * a * a * a / 27.0 + c;
    double s = 0.0;
    if (p < 0) {
        const double m = 2.0 * std::sqrt(-p / 3.0);
        const double arg = std::clamp(3.0 * q / (p * m), -1.0, 1.0);
        const double theta = std::acos(arg) / 3.0;
        double best = 0.5;
        double bestErr = 1e9;
        for (int k = 0; k < 3; ++k) {
            const double root = m * std::cos(theta - 2.0 * std::numbers::pi * k / 3.0) - a / 3.0;
            const double err = root < 0 ? -root : (root > 1 ? root - 1 : 0);
            if (err < bestErr) {
                bestErr = err;
                best = root;
            }
        }
        s = best;
    }
    s = std::clamp(s, 0.0, 1.0);
    for (int i = 0; i < 3; ++i) {
        const double fx = (1.74 - 0.74 * s) * s * s - x;
        const double d = s * (3.48 - 2.22 * s);
        if (d <= 0)
            break;
        s = std::clamp(s - fx / d, 0.0, 1.0);
    }
    return (3.0 - 2.0 * s) * s * s;
}

double WelcomeTiming::roadValue(double ms)
{
    const double v = std::fmod(ms / roadCycleMs, 1.0);
    return v < 0 ? v + 1.0 : v;
}

double WelcomeTiming::pulseValue(double ms)
{
    double cycle = std::fmod(ms / pulseHalfMs, 2.0);
    if (cycle < 0)
        cycle += 2.0;
    return cycle <= 1 ? cycle : 2 - cycle;
}

QString WelcomeTiming::_fmtNum(qint64 n)
{
    const QString digits = QString::number(n < 0 ? 0 : n);
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

qint64 WelcomeTiming::_remaining(const QDateTime &now)
{
    constexpr qint64 dayMs = 24LL * 3600 * 1000;
    QDateTime target(now.date(), QTime(19, 30), now.timeZone());
    const int weekday = target.date().dayOfWeek(); // Monday 1 … Sunday 7
    const int days = ((5 - weekday) + 7) % 7;
    target = target.addMSecs(days * dayMs);
    if (!(target > now))
        target = target.addMSecs(7 * dayMs);
    return now.msecsTo(target);
}

QString WelcomeTiming::_pad(qint64 value)
{
    return value > 9 ? QString::number(value) : QStringLiteral("0") + QString::number(value);
}

WelcomeTiming::Countdown WelcomeTiming::cells(qint64 remainingMs)
{
    const qint64 totalSeconds = std::max<qint64>(remainingMs, 0) / 1000;
    return {_pad(totalSeconds / 86400), _pad(totalSeconds / 3600 % 24), _pad(totalSeconds / 60 % 60),
            _pad(totalSeconds % 60)};
}

} // namespace pw
