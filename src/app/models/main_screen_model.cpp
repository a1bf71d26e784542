#include "main_screen_model.h"

#include "platform/app_context.h"
#include "progress/access_service.h"
#include "update/update_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace pw {

namespace {
int g_startCount = 0;
}

QVariantList MainScreenModel::tabs()
{
    // Icons are ligature names of the bundled Material Icons font.
    return {
        QVariantMap{{QStringLiteral("label"), QStringLiteral("首页")}, {QStringLiteral("icon"), QStringLiteral("home")}},
        QVariantMap{{QStringLiteral("label"), QStringLiteral("路灯")}, {QStringLiteral("icon"), QStringLiteral("import_contacts")}},
        QVariantMap{{QStringLiteral("label"), QStringLiteral("我的")}, {QStringLiteral("icon"), QStringLiteral("person")}},
    };
}

QString MainScreenModel::storageNotice()
{
    return AppContext::hasCurrent() ? AppContext::current().storageNotice() : QString();
}

void MainScreenModel::select(int index)
{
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
    ++g_startCount;
    _checkForUpdate();
    _syncIdentity();
}

void MainScreenModel::_checkForUpdate()
{
    [](QPointer<MainScreenModel> self) -> QCoro::Task<void> {
        const UpdateCheck check = co_await UpdateService::checkForUpdate(false);
        if (!check.available() || !self)
            co_return;
        const UpdateInfo &info = check.info();
        Q_EMIT self->showUpdateDialog({
            {QStringLiteral("info"), QVariant::fromValue(info)},
            {QStringLiteral("versionName"), info.versionName()},
            {QStringLiteral("downloadUrl"), info.downloadUrl()},
            {QStringLiteral("notes"), info.releaseNotes()},
            {QStringLiteral("force"), info.force()},
        });
    }(QPointer<MainScreenModel>(this));
}

void MainScreenModel::_syncIdentity()
{
    []() -> QCoro::Task<void> { co_await AccessService::refreshSession(); }();
}

} // namespace pw
