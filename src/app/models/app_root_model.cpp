#include "app_root_model.h"

#include "platform/settings_service.h"
#include "shell/theme_mode.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace pw {

AppRootModel::AppRootModel(QObject *parent) : QObject(parent) {}

void AppRootModel::setInitialDarkMode(bool dark)
{
    if (m_initialised)
        return;
    m_initialised = true;
    ThemeMode::instance()->set(dark, false);
    if (m_isDarkMode != dark) {
        m_isDarkMode = dark;
        Q_EMIT darkModeChanged();
    }
}

bool AppRootModel::darkFlagFromStored(const QString *stored)
{
    return SettingsService::darkFlagFromStored(stored ? std::optional<QString>(*stored) : std::nullopt);
}

void AppRootModel::toggleDarkMode(bool value)
{
    QCoro::connect(switchDarkMode(value), this, [this](const Status &stored) { Q_EMIT toggleFinished(stored.ok()); });
}

QCoro::Task<Status> AppRootModel::switchDarkMode(bool value)
{
    // Themed first, stored after: a slow or refusing store never leaves the
    // switch saying one theme while the app shows the other, and two quick
    // toggles end in the last one's theme whatever order the writes end in.
    if (m_isDarkMode != value) {
        ThemeMode::instance()->set(value, true);
        m_isDarkMode = value;
        Q_EMIT darkModeChanged();
    }
    co_return co_await SettingsService::saveDarkMode(value);
}

QObject *PathwendAppLookup::of(QObject *item) const
{
    QQuickWindow *window = nullptr;
    if (auto *qi = qobject_cast<QQuickItem *>(item))
        window = qi->window();
    else
        window = qobject_cast<QQuickWindow *>(item);
    if (!window)
        return nullptr;
    return window->property("appRoot").value<QObject *>();
}

} // namespace pw
