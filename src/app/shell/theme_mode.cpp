/*
 * Mirrors the dark flag of one settings object at a time and turns its change signals into the
 * theme's own, marking each as animated or not. Signals go out just for values that differ.
 */
#include "theme_mode.h"

#include "services.h"
#include "settings/settings.h"

#include <QJSEngine>

namespace pw {

ThemeMode::ThemeMode(QObject *parent) : QObject(parent) {}

ThemeMode *ThemeMode::create(QQmlEngine *engine, QJSEngine *)
{
    Services *services = Services::of(engine);
    Q_ASSERT_X(services, "ThemeMode::create", "no services registered with this engine");
    ThemeMode *mode = services->themeMode();
    QJSEngine::setObjectOwnership(mode, QJSEngine::CppOwnership);
    return mode;
}

void ThemeMode::follow(Settings *settings)
{
    // The old settings may live on until the event loop deletes them; cut off here, they can't
    // move the theme any more.
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    // With null settings the last theme stays.
    if (!settings)
        return;
    connect(settings, &Settings::darkModeChanged, this,
            [this] { set(m_settings->darkMode(), m_settings->darkModeSwitched()); });
    set(settings->darkMode(), false);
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
