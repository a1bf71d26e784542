#include "theme_mode.h"

#include <QJSEngine>

namespace pw {

ThemeMode *ThemeMode::instance()
{
    static ThemeMode *mode = new ThemeMode;
    return mode;
}

ThemeMode *ThemeMode::create(QQmlEngine *, QJSEngine *)
{
    ThemeMode *mode = instance();
    QJSEngine::setObjectOwnership(mode, QJSEngine::CppOwnership);
    return mode;
}

void ThemeMode::set(bool dark, bool animated)
{
    // `animated` first: the theme's Behavior must know before the flag moves.
    if (m_animated != animated) {
        m_animated = animated;
        Q_EMIT animatedChanged();
    }
    if (m_dark != dark) {
        m_dark = dark;
        Q_EMIT darkChanged();
    }
}

} // namespace pw
