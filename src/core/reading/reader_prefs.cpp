/*
 * Reads and writes two preferences, the text scale and the window's place. The scale passes
 * clampScale when read and when written, so a stored value outside the range is never handed on.
 * The window is one text of five integers, refused whole on reading if one part is bad.
 */
#include "reader_prefs.h"

#include "platform/preferences_store.h"
#include "protocol/pref_keys.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace pw {

const QString &ReaderPrefs::textScaleKey()
{
    static const QString key = QLatin1String(keys::kTextScale);
    return key;
}

const QString &ReaderPrefs::windowKey()
{
    static const QString key = QLatin1String(keys::kWindowGeometry);
    return key;
}

double ReaderPrefs::clampScale(double scale)
{
    // std::clamp would let a NaN through, so this test comes first.
    if (!std::isfinite(scale))
        return 1.0;
    return std::clamp(std::round(scale * 100.0) / 100.0, kMinScale, kMaxScale);
}

double ReaderPrefs::textScale(const PreferencesStore &prefs)
{
    // A sync may bring the value back as an integer (1 for 1.0).
    if (const auto d = prefs.getDouble(textScaleKey()))
        return clampScale(*d);
    if (const auto i = prefs.getInt(textScaleKey()))
        return clampScale(double(*i));
    return 1.0;
}

// Clamped before and after the step: 1.55 plus one step is 1.65, held at 1.6, and one step down
// from there gives 1.5, not 1.55.
double ReaderPrefs::stepped(double scale, int steps) { return clampScale(clampScale(scale) + steps * kScaleStep); }

Status ReaderPrefs::setTextScale(PreferencesStore &prefs, double scale)
{
    return prefs.setDouble(textScaleKey(), clampScale(scale));
}

std::optional<ReaderPrefs::Window> ReaderPrefs::window(const PreferencesStore &prefs)
{
    const auto text = prefs.getString(windowKey());
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(','));
    if (parts.size() != 5)
        return std::nullopt;
    int v[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        v[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Only the size is bounded. x and y may be negative, as on a screen to the left of the main
    // one.
    if (v[2] <= 0 || v[3] <= 0 || v[2] > 100000 || v[3] > 100000)
        return std::nullopt;
    return Window{QRect(v[0], v[1], v[2], v[3]), v[4] != 0};
}

Status ReaderPrefs::setWindow(PreferencesStore &prefs, const Window &w)
{
    const QString text = QStringLiteral("%1,%2,%3,%4,%5")
                             .arg(w.normal.x())
                             .arg(w.normal.y())
                             .arg(w.normal.width())
                             .arg(w.normal.height())
                             .arg(w.maximised ? 1 : 0);
    // Skips the write when nothing moved; an absent value never equals the text, so the first
    // geometry is stored.
    if (prefs.getString(windowKey()) == text)
        return Status::success();
    return prefs.setString(windowKey(), text);
}

} // namespace pw
