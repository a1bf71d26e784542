#pragma once

#include "platform/result.h"

#include <QRect>
#include <QString>
#include <optional>

namespace pw {

class PreferencesStore;

// The reader's own comforts that the handbook does not describe: the size of
// the reading text and where the window stood. Owner of their two keys.
class ReaderPrefs
{
  public:
    // "settings_text_scale": a real factor on the reading text. Its name
    // begins with "settings", so the sync carries it to the reader's other
    // installations.
    static const QString &textScaleKey();
    static constexpr double kMinScale = 0.85;
    static constexpr double kMaxScale = 1.6;
    static constexpr double kScaleStep = 0.1;

    // The stored factor, held inside the range; 1 when absent or not a number.
    static double textScale(const PreferencesStore &prefs);
    // One step up or down from `scale`, held inside the range and rounded to
    // the step's hundredths (0.85 -> 0.95 -> ... -> 1.55 -> 1.6).
    static double stepped(double scale, int steps);
    static double clampScale(double scale);
    [[nodiscard]] static Status setTextScale(PreferencesStore &prefs, double scale);

    // "window_geometry": where the window stood, kept on this machine only
    // (its name is outside the prefixes the sync sends). A text
    // "x,y,width,height,maximised".
    static const QString &windowKey();
    struct Window
    {
        QRect normal; // the window's frame-less geometry when not maximised
        bool maximised = false;
        bool operator==(const Window &) const = default;
    };
    static std::optional<Window> window(const PreferencesStore &prefs);
    [[nodiscard]] static Status setWindow(PreferencesStore &prefs, const Window &w);
};

} // namespace pw
