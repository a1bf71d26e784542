#include "settings_screen_model.h"
#include "platform/settings_service.h"

#include "app_root_model.h"

#include "platform/app_context.h"
#include "platform/logging.h"
#include "progress/access_service.h"
#include "progress/account_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace pw {

namespace {
const QString kApiBaseKey = QStringLiteral("api_base_url");
} // namespace

SettingsScreenModel::SettingsScreenModel(QObject *parent)
    : QObject(parent), m_cache(CacheFolders::forThisProgram())
{
}

QString SettingsScreenModel::logOutConfirmTitle() { return QStringLiteral("退出登录"); }

QString SettingsScreenModel::logOutConfirmText()
{
    return QStringLiteral("退出登录将清除本机保存的阅读记录、服务器地址和更新设置，清除后无法恢复。");
}

void SettingsScreenModel::start() { _loadDarkMode(); }

void SettingsScreenModel::setDarkMode(bool on)
{
    if (m_darkMode == on)
        return;
    m_darkMode = on;
    Q_EMIT darkModeChanged();
}

void SettingsScreenModel::_loadDarkMode()
{
    QCoro::connect(SettingsService::loadDarkMode(), this, [this](bool dark) { setDarkMode(dark); });
}

void SettingsScreenModel::_toggleDarkMode(bool value, QObject *root)
{
    // The root stores the choice and switches the theme only once it is stored.
    auto *app = qobject_cast<AppRootModel *>(root);
    if (!app)
        return;
    connect(app, &AppRootModel::toggleFinished, this,
            [this, value](bool stored) {
                if (stored)
                    setDarkMode(value);
            },
            Qt::SingleShotConnection);
    app->toggleDarkMode(value);
}

QString SettingsScreenModel::serverAddressForEditor() const
{
    // A value of another type than text counts as none stored, as for every server call.
    const auto stored = AppContext::current().prefs->getString(kApiBaseKey);
    return stored ? *stored : AccessService::defaultApiBase();
}

void SettingsScreenModel::saveServerAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    AppContext::current().prefs->setString(kApiBaseKey, trimmed);
    Q_EMIT message(trimmed.isEmpty() ? QStringLiteral("已清除服务器地址（离线模式）") : QStringLiteral("已保存：") + trimmed);
}

void SettingsScreenModel::setConfirmVisible(bool on)
{
    if (m_confirmLogOut == on)
        return;
    m_confirmLogOut = on;
    Q_EMIT logOutConfirmVisibleChanged();
}

void SettingsScreenModel::requestLogOut() { setConfirmVisible(true); }

void SettingsScreenModel::cancelLogOut() { setConfirmVisible(false); }

void SettingsScreenModel::confirmLogOut()
{
    if (!m_confirmLogOut)
        return; // only from the confirmation dialog
    setConfirmVisible(false);
    const Status s = AccountService::logOut();
    if (!s) {
        qCDebug(lcApp).noquote() << "Log-out failed:" << s.error();
        Q_EMIT message(QStringLiteral("退出登录未能完成，请重试"));
        return;
    }
    Q_EMIT message(QStringLiteral("已退出登录"));
}

void SettingsScreenModel::clearCache()
{
    const Status s = m_cache.clear();
    Q_EMIT message(s ? QStringLiteral("缓存已清除") : QStringLiteral("部分缓存未能清除"));
}

} // namespace pw
