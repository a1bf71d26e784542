#include "splash_gate_model.h"

#include "sync/sync_service.h"

namespace pw {

void SplashGateModel::setServices(Services *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void SplashGateModel::start()
{
    if (m_started || !m_services)
        return;
    m_started = true;
    // Not awaited: the gate neither waits for the sync nor shows anything of it.
    auto sync = m_services->sync()->runStartupSequence();
    Q_UNUSED(sync);
}

void SplashGateModel::handOver()
{
    if (!m_welcome)
        return;
    m_welcome = false;
    Q_EMIT welcomeChanged();
}

} // namespace pw
