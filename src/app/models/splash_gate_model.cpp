#include "splash_gate_model.h"

#include "painters/soft_shadow.h"
#include "sync/sync_service.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QTimer>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pw {

namespace {
QElapsedTimer g_sinceHandOver;
}

double SplashGateModel::sinceHandOverMs()
{
    return g_sinceHandOver.isValid() ? g_sinceHandOver.nsecsElapsed() / 1e6 : -1;
}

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
    g_sinceHandOver.start();
    Q_EMIT welcomeChanged();
    // Once the welcome scene is gone and the main screen drawn, what it held
    // goes back: the components no screen uses any more, the blurred masks of
    // its shadows (the footprints' alone are some 0.7 MB), and the heap's
    // free pages to the system.
    QTimer::singleShot(releaseAfterMs(), this, [this] {
        if (QQmlEngine *engine = qmlEngine(this))
            engine->trimComponentCache();
        SoftShadow::dropKeptMasks();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
}

} // namespace pw
