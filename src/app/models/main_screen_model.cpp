/*
 * Keeps the selected tab of the main screen and launches its two start-up tasks, the update check
 * and the session refresh, without waiting for either. Both tasks are connected with this object
 * as context, so an answer that arrives after its destruction calls nothing here. start and
 * pageDrawn each set a flag on their first call and do nothing on later ones.
 */
#include "main_screen_model.h"

#include "platform/app_context.h"
#include "platform/logging.h"
#include "splash_gate_model.h"
#include "progress/access_service.h"
#include "update/install_kind.h"
#include "update/update_checker.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace pw {

namespace {
int g_startCount = 0;
}

QList<NavTab> MainScreenModel::tabs()
{
    return {
        {QStringLiteral("首页"), QStringLiteral("home")},
        {QStringLiteral("路灯"), QStringLiteral("import_contacts")},
        {QStringLiteral("我的"), QStringLiteral("person")},
    };
}

QString MainScreenModel::storageNotice()
{
    return AppContext::hasCurrent() ? AppContext::current().storageNotice() : QString();
}

void MainScreenModel::select(int index)
{
    // The bound 2 is the last index of the three entries in tabs(), so a change in their number
    // has to be made here too.
    if (index < 0 || index > 2 || index == m_index)
        return;
    m_index = index;
    Q_EMIT currentIndexChanged();
}

int MainScreenModel::startCount() { return g_startCount; }

void MainScreenModel::start()
{
    if (m_started)
        return;
    m_started = true;
    // The flag above belongs to one object, but this counter to the whole process: two models
    // started once each give 2.
    ++g_startCount;
    _checkForUpdate();
    _syncIdentity();
}

void MainScreenModel::pageDrawn()
{
    if (m_drawnSaid)
        return;
    m_drawnSaid = true;
    const double ms = SplashGateModel::sinceHandOverMs();
    // A negative time leaves out the log line only; drawnSaid still turns true and is signalled.
    if (ms >= 0)
        qCInfo(lcApp).noquote() << QStringLiteral("Main screen drawn %1 ms after the hand-over").arg(ms, 0, 'f', 1);
    Q_EMIT drawnSaidChanged();
}

void MainScreenModel::_checkForUpdate()
{
    // A packaged copy is updated by the system's package manager.
    if (InstallKind::updatedByPackageManager())
        return;
    // An answer that comes after the screen has gone opens nothing.
    QCoro::connect(UpdateChecker::checkForUpdate(false), this, [this](const UpdateCheck &check) {
        if (!check.available())
            return;
        Q_EMIT showUpdateDialog(check.info());
    });
}

void MainScreenModel::_syncIdentity()
{
    // Not awaited; it shows nothing either way.
    QCoro::connect(AccessService::refreshSession(), this, [] {});
}

} // namespace pw
