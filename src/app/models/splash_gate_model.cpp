#include "splash_gate_model.h"

#include "sync/sync_service.h"

#include <QElapsedTimer>

namespace pw {

namespace {
QElapsedTimer g_sinceHandOver;
}

double SplashGateModel::sinceHandOverMs()
{
    return g_sinceHandOver.isValid() ? g_sinceHandOver.nsecsElapsed() / 1e6 : -1;
}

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
    g_sinceHandOver.start();
    Q_EMIT welcomeChanged();
}

} // namespace pw
