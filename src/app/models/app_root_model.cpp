/*
 * Passes the starting dark flag to the settings once, then reads and switches the choice there.
 * The flag, the services and component completion may come in any order, since each ends in
 * applyInitial, which waits for both values. Until there are settings, isDarkMode answers with the
 * flag, or light without one.
 */
#include "app_root_model.h"

#include "settings/settings.h"
#include "shell/services.h"

#include <QCoro/QCoroTask>

namespace pw {

AppRootModel::AppRootModel(QObject *parent) : QObject(parent) {}

void AppRootModel::setServices(Services *services)
{
    if (!followServices(this, m_services, services, [this] { follow(); }))
        return;
    follow();
    Q_EMIT servicesChanged();
    applyInitial();
}

void AppRootModel::follow()
{
    // follow() can run again for the same settings; the unique connection keeps one change from
    // being signalled twice.
    if (Settings *s = m_services ? m_services->settings() : nullptr)
        connect(s, &Settings::darkModeChanged, this, &AppRootModel::darkModeChanged, Qt::UniqueConnection);
    Q_EMIT darkModeChanged();
}

bool AppRootModel::isDarkMode() const
{
    return m_services && m_services->settings() ? m_services->settings()->darkMode() : m_initial.value_or(false);
}

void AppRootModel::setInitialDarkMode(bool dark)
{
    // Tests whether a flag was given, not its value: an initial false also blocks a later true.
    if (m_initialised || m_initial)
        return;
    m_initial = dark;
    applyInitial();
}

void AppRootModel::componentComplete() { applyInitial(); }

void AppRootModel::applyInitial()
{
    // QML may set the flag before the services: it is taken once both are there.
    if (m_initialised || !m_initial || !m_services)
        return;
    // Set before the call, so a signal raised during it cannot lead to a second take.
    m_initialised = true;
    m_services->settings()->takeStartDarkMode(*m_initial);
}

bool AppRootModel::darkFlagFromStored(const QString *stored)
{
    return Settings::darkFlagFromStored(stored ? std::optional<QString>(*stored) : std::nullopt);
}

void AppRootModel::toggleDarkMode(bool value)
{
    QCoro::connect(switchDarkMode(value), this, [this](const Status &stored) { Q_EMIT toggleFinished(stored.ok()); });
}

QCoro::Task<Status> AppRootModel::switchDarkMode(bool value)
{
    // A toggle without services still gets its answer: this failure arrives as
    // toggleFinished(false).
    if (!m_services)
        co_return Status::failure(QStringLiteral("no settings"));
    co_return co_await m_services->settings()->setDarkMode(value);
}

} // namespace pw
