#include "splash_gate_model.h"

#include "sync/sync_service.h"

namespace pw {

void SplashGateModel::start()
{
    if (m_started)
        return;
    m_started = true;
    // Not awaited: the gate neither waits for the sync nor shows anything of it.
    SyncService::instance().runStartupSequence();
}

void SplashGateModel::handOver()
{
    if (!m_welcome)
        return;
    m_welcome = false;
    Q_EMIT welcomeChanged();
}

} // namespace pw
