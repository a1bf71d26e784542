/*
 * Turns the reader's taps on the settings screen into writes to the shared settings object, and
 * that object's change signals back into property updates. Setting the services comes first: until
 * then the getters answer with fixed defaults, and the actions that need services return early or
 * report a failure. Stored values are read through on demand; what lives here is transient, namely
 * the dialog drafts, the last offer and the visibility flags. Results of actions end in say(),
 * which loses them while the screen is covered.
 */
#include "settings_screen_model.h"

#include "settings/settings.h"
#include "shell/services.h"

#include "protocol/pref_keys.h"
#include "platform/app_context.h"
#include "platform/logging.h"
#include "progress/access_service.h"
#include "progress/account_service.h"
#include "update/install_kind.h"
#include "update/update_checker.h"
#include "update/update_files.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

namespace pw {

SettingsScreenModel::SettingsScreenModel(QObject *parent)
    : QObject(parent), m_cache(CacheFolders::forThisProgram(UpdateFiles::downloadDir()))
{
}

QString SettingsScreenModel::logOutConfirmTitle() { return QStringLiteral("退出登录"); }

QString SettingsScreenModel::logOutConfirmText()
{
    return QStringLiteral("退出登录将清除本机保存的阅读记录、服务器地址和更新设置，清除后无法恢复。");
}

// Announces the new owner first, then lets follow() hook its settings and announce the values, so
// bindings on the services run before those on the values.
void SettingsScreenModel::setServices(Services *services)
{
    if (!followServices(this, m_services, services, [this] { follow(); }))
        return;
    Q_EMIT servicesChanged();
    follow();
}

void SettingsScreenModel::follow()
{
    // The list is emptied before the old connections are cut, so a repeated call can't stack them
    // and emit twice for one change, and without settings it simply stays empty.
    for (const auto &c : std::exchange(m_followed, {}))
        disconnect(c);
    if (Settings *s = settings()) {
        // The screen shows the one choice there is, whoever changes it.
        m_followed = {
            connect(s, &Settings::darkModeChanged, this, &SettingsScreenModel::darkModeChanged),
            connect(s, &Settings::updateFrequencyChanged, this, &SettingsScreenModel::updateSettingsChanged),
            connect(s, &Settings::updateOnlyWifiChanged, this, &SettingsScreenModel::updateSettingsChanged),
        };
    }
    // Sent even when no settings are there: another owner may hold other values, and with none the
    // getters switch to their defaults.
    Q_EMIT darkModeChanged();
    Q_EMIT updateSettingsChanged();
}

// The tracked pointer turns null when the services are destroyed, so callers test this result
// before using it.
Settings *SettingsScreenModel::settings() const { return m_services ? m_services->settings() : nullptr; }

bool SettingsScreenModel::darkMode() const { return settings() && settings()->darkMode(); }

QString SettingsScreenModel::frequency() const
{
    return settings() ? settings()->updateFrequency() : QStringLiteral("daily");
}

// Without settings this answers true, the more restrictive choice, which is also what the draft
// starts with.
bool SettingsScreenModel::onlyWifi() const { return !settings() || settings()->updateOnlyWifi(); }

void SettingsScreenModel::start() {}

void SettingsScreenModel::setDisplayed(bool on)
{
    if (m_displayed == on)
        return;
    m_displayed = on;
    Q_EMIT displayedChanged();
}

void SettingsScreenModel::say(const QString &text)
{
    // A text that arrives while the screen is covered is dropped, not queued for its return.
    if (m_displayed)
        Q_EMIT message(text);
}

// ---- update settings ----

namespace {
// The stored key with its two wordings: the row's is short, while the dialog's can explain more,
// as it does for "immediate".
struct FrequencyLabels
{
    const char *value;
    const char *row;
    const char *dialog;
};
// Array order is the dialog's order, and an entry added here reaches both the row and the dialog.
// Keys must stay ASCII because they are compared as Latin-1; the labels are decoded as UTF-8.
constexpr FrequencyLabels kFrequencies[] = {
    {"immediate", "即时检查", "即时(每次打开检查)"},
    {"daily", "每日检查", "每日检查"},
    {"weekly", "每周检查", "每周检查"},
    {"manual", "仅手动检查", "仅手动检查"},
};
} // namespace

QString SettingsScreenModel::frequencyRowLabel(const QString &frequency)
{
    for (const auto &f : kFrequencies) {
        if (frequency == QLatin1String(f.value))
            return QString::fromUtf8(f.row);
    }
    // For example, a stored "hourly" matches no entry and shows as daily, while the stored value
    // itself is untouched.
    return QStringLiteral("每日检查");
}

QList<FrequencyChoice> SettingsScreenModel::frequencyChoices()
{
    QList<FrequencyChoice> out;
    for (const auto &f : kFrequencies)
        out.append({QString::fromUtf8(f.value), QString::fromUtf8(f.dialog)});
    return out;
}

bool SettingsScreenModel::updatedByPackageManager() { return InstallKind::updatedByPackageManager(); }

QString SettingsScreenModel::updateRowSubtitle() const
{
    if (updatedByPackageManager())
        return QStringLiteral("此版本由系统软件包管理器更新");
    // With "weekly" and Wi-Fi-only off this gives "频率: 每周检查 · 仅WiFi: 关".
    return QStringLiteral("频率: ") + frequencyRowLabel(frequency()) + QStringLiteral(" · 仅WiFi: ") +
           (onlyWifi() ? QStringLiteral("开") : QStringLiteral("关"));
}

void SettingsScreenModel::_showUpdateSettings()
{
    // Fresh copies each time: a cancelled dialog leaves nothing behind.
    if (!settings())
        return;
    m_draftFrequency = settings()->updateFrequency();
    m_draftOnlyWifi = settings()->updateOnlyWifi();
    m_draftAutoInstall = settings()->updateAutoInstall();
    // A covered screen gets its drafts refreshed but no dialog.
    m_updateDialog = m_displayed;
    Q_EMIT updateDialogChanged();
}

void SettingsScreenModel::setDraftFrequency(const QString &value)
{
    // The equality test ends the round trip when the dialog's control writes back the value it was
    // just given; the other draft setters do the same.
    if (m_draftFrequency == value)
        return;
    m_draftFrequency = value;
    Q_EMIT updateDialogChanged();
}

void SettingsScreenModel::setDraftOnlyWifi(bool on)
{
    if (m_draftOnlyWifi == on)
        return;
    m_draftOnlyWifi = on;
    Q_EMIT updateDialogChanged();
}

void SettingsScreenModel::setDraftAutoInstall(bool on)
{
    if (m_draftAutoInstall == on)
        return;
    m_draftAutoInstall = on;
    Q_EMIT updateDialogChanged();
}

void SettingsScreenModel::cancelUpdateSettings()
{
    if (!m_updateDialog)
        return;
    // The drafts keep their edits here, and the next opening overwrites them.
    m_updateDialog = false;
    Q_EMIT updateDialogChanged();
}

void SettingsScreenModel::saveUpdateSettings()
{
    // Drafts count only while the dialog is open, so a second tap on save can't write them again.
    if (!m_updateDialog || !settings())
        return;
    // Closed before the writes, so after a failure the reader opens the dialog anew and sees what
    // the settings hold then.
    m_updateDialog = false;
    Q_EMIT updateDialogChanged();
    // Stored as the dialog shows it: an unknown frequency nobody changed
    // is written back as it was.
    const Status a = settings()->setUpdateFrequency(m_draftFrequency);
    // The writes don't depend on one another and nothing is rolled back: if the first fails, the
    // other two are still attempted.
    const Status b = settings()->setUpdateOnlyWifi(m_draftOnlyWifi);
    const Status c = settings()->setUpdateAutoInstall(m_draftAutoInstall);
    if (!a || !b || !c) {
        // Logs the first failure in write order: with a stored and both b and c refused, b's error
        // is the one shown.
        qCDebug(lcApp).noquote() << "Update settings not saved:" << (a ? b ? c.error() : b.error() : a.error());
        say(QStringLiteral("更新设置未能保存，请重试"));
        return;
    }
    say(QStringLiteral("更新设置已保存"));
}

// ---- manual update check ----

void SettingsScreenModel::setOfferVisible(bool on)
{
    if (m_offerVisible == on)
        return;
    m_offerVisible = on;
    Q_EMIT offerChanged();
}

void SettingsScreenModel::_manualCheckUpdate()
{
    if (m_checking || !m_services)
        return; // one check at a time
    // Raised before the request starts, so a second tap during the wait returns at the guard
    // above.
    m_checking = true;
    Q_EMIT checkingChanged();
    // Dropped when the screen (and this model) is gone before the answer.
    QCoro::connect(m_services->updateChecker()->checkForUpdate(true), this, [this](const UpdateCheck &check) {
        // Cleared ahead of the switch, so the early returns below can't leave the check marked as
        // running.
        m_checking = false;
        Q_EMIT checkingChanged();
        switch (check.outcome()) {
        case UpdateCheckOutcome::Available: {
            // An offer found while the screen is covered is discarded, and the earlier offer's
            // fields stay as they were.
            if (!m_displayed)
                return;
            const UpdateInfo &info = check.info();
            m_offerTitle = QStringLiteral("发现新版本 v") + info.versionName();
            // Absent notes get the fallback; notes sent empty stay empty.
            m_offerText =
                info.releaseNotes().isNull() ? QStringLiteral("有新版本可用，建议尽快更新。") : info.releaseNotes();
            // Kept unchecked: an empty address still makes an offer, and accepting it leads to the
            // message in _openUpdateUrl.
            m_offerUrl = info.downloadUrl();
            // Set directly and not through setOfferVisible, which would stay silent if an offer
            // were already open and leave its old texts on screen.
            m_offerVisible = true;
            Q_EMIT offerChanged();
            return;
        }
        case UpdateCheckOutcome::NoUpdate:
            say(QStringLiteral("当前已是最新版本"));
            return;
        case UpdateCheckOutcome::Offline:
            say(QStringLiteral("离线模式，未检查更新"));
            return;
        case UpdateCheckOutcome::NotDue: // not with a forced check
        case UpdateCheckOutcome::Failed:
            say(QStringLiteral("检查更新失败，请稍后再试"));
            return;
        }
    });
}

void SettingsScreenModel::dismissOffer() { setOfferVisible(false); }

void SettingsScreenModel::acceptOffer()
{
    if (!m_offerVisible)
        return;
    // Hiding the offer leaves its address in place, so the next line can still use it.
    setOfferVisible(false);
    _openUpdateUrl(m_offerUrl);
}

void SettingsScreenModel::_openUpdateUrl(const QString &url)
{
    if (url.isEmpty()) {
        say(QStringLiteral("下载地址为空"));
        return;
    }
    // UrlOpener passes on absolute http(s) URLs only; a refusal and a
    // handler that fails look the same to the reader.
    const std::shared_ptr<UrlOpener> opener = m_services ? m_services->context()->urlOpener : nullptr;
    // Strict parsing makes a malformed address an invalid QUrl instead of having Qt repair it.
    if (!opener || !opener->open(QUrl(url, QUrl::StrictMode)))
        say(QStringLiteral("打开下载链接失败"));
}

void SettingsScreenModel::_toggleDarkMode(bool value)
{
    // The switch shows the reader's choice at once and the app re-themes
    // with it (the settings hold the one choice), then it is stored. A
    // refused write keeps the theme for this run and says that the next
    // start goes back.
    if (!settings())
        return;
    // Success is silent because the switch already shows the choice.
    QCoro::connect(settings()->setDarkMode(value), this, [this](const Status &stored) {
        if (!stored)
            say(themeNotSavedText());
    });
}

QString SettingsScreenModel::serverAddressForEditor() const
{
    // A value of another type than text counts as none stored, as for every server call.
    return settings() ? settings()->apiBaseUrl() : AccessService::defaultApiBase();
}

void SettingsScreenModel::saveServerAddress(const QString &text)
{
    // Input of nothing but spaces becomes the empty text and so selects offline mode.
    const QString trimmed = text.trimmed();
    // Missing settings are made into a failed status, so they take the same path as a refused
    // write.
    const Status saved =
        settings() ? settings()->setApiBaseUrl(trimmed) : Status::failure(QStringLiteral("no settings"));
    if (!saved) {
        // Not "saved" when it was not: the reader keeps the old address.
        qCDebug(lcApp).noquote() << "Server address not saved:" << saved.error();
        say(QStringLiteral("服务器地址未能保存，请重试"));
        return;
    }
    say(trimmed.isEmpty() ? QStringLiteral("已清除服务器地址（离线模式）") : QStringLiteral("已保存：") + trimmed);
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
    // Lowered before logging out, so a second confirmation finds the flag down and can't run the
    // log-out twice.
    setConfirmVisible(false);
    const Status s = m_services ? m_services->session()->logOut() : Status::failure(QStringLiteral("no session"));
    if (!s) {
        qCDebug(lcApp).noquote() << "Log-out failed:" << s.error();
        say(QStringLiteral("退出登录未能完成，请重试"));
        return;
    }
    say(QStringLiteral("已退出登录"));
}

void SettingsScreenModel::clearCache()
{
    const Status s = m_cache.clear();
    // A failure is worded as partial, since some folders may have been emptied before it.
    say(s ? QStringLiteral("缓存已清除") : QStringLiteral("部分缓存未能清除"));
}

} // namespace pw
