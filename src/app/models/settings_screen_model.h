#pragma once

#include "shell/services.h"
#include "platform/cache_folders.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pw {
class Settings;

// One choice of the update frequency: the stored value and the dialog's label.
struct FrequencyChoice
{
    Q_GADGET
    QML_VALUE_TYPE(frequencyChoice)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)
  public:
    QString value, label;
    bool operator==(const FrequencyChoice &) const = default;
};

// The settings screen: the dark-mode switch, the server address editor, the
// update settings dialog, the manual update check with its offer dialog, the
// download link, log-out (after a confirmation) and the cache row.
// Messages go out through `message` as snack-bar texts, and only while the
// screen is displayed: a model that is gone (screen closed) sends nothing,
// and neither does one whose screen is covered (`displayed` false).
class SettingsScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The state owners: the dark switch and the update row show the settings.
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool darkMode READ darkMode NOTIFY darkModeChanged)
    Q_PROPERTY(bool logOutConfirmVisible READ logOutConfirmVisible NOTIFY logOutConfirmVisibleChanged)
    Q_PROPERTY(QString logOutConfirmTitle READ logOutConfirmTitle CONSTANT)
    Q_PROPERTY(QString logOutConfirmText READ logOutConfirmText CONSTANT)
    Q_PROPERTY(int messageDurationMs READ messageDurationMs CONSTANT)
    Q_PROPERTY(bool displayed READ displayed WRITE setDisplayed NOTIFY displayedChanged)
    // The "自动更新" row.
    Q_PROPERTY(QString frequency READ frequency NOTIFY updateSettingsChanged)
    Q_PROPERTY(bool onlyWifi READ onlyWifi NOTIFY updateSettingsChanged)
    Q_PROPERTY(QString updateRowSubtitle READ updateRowSubtitle NOTIFY updateSettingsChanged)
    // A copy installed by the system's package manager offers no update check
    // or schedule: the update card says who updates it instead.
    Q_PROPERTY(bool updatedByPackageManager READ updatedByPackageManager CONSTANT)
    // The update settings dialog and its own copies of the three values.
    Q_PROPERTY(bool updateSettingsVisible READ updateSettingsVisible NOTIFY updateDialogChanged)
    Q_PROPERTY(QList<pw::FrequencyChoice> frequencyChoices READ frequencyChoices CONSTANT)
    Q_PROPERTY(QString draftFrequency READ draftFrequency WRITE setDraftFrequency NOTIFY updateDialogChanged)
    Q_PROPERTY(bool draftOnlyWifi READ draftOnlyWifi WRITE setDraftOnlyWifi NOTIFY updateDialogChanged)
    Q_PROPERTY(bool draftAutoInstall READ draftAutoInstall WRITE setDraftAutoInstall NOTIFY updateDialogChanged)
    // The offer of the manual check.
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(bool offerVisible READ offerVisible NOTIFY offerChanged)
    Q_PROPERTY(QString offerTitle READ offerTitle NOTIFY offerChanged)
    Q_PROPERTY(QString offerText READ offerText NOTIFY offerChanged)
  public:
    explicit SettingsScreenModel(QObject *parent = nullptr);

    Services *services() const { return m_services; }
    void setServices(Services *services);

    // The reader's choice as the settings hold it.
    bool darkMode() const;
    bool logOutConfirmVisible() const { return m_confirmLogOut; }
    static QString logOutConfirmTitle();
    static QString logOutConfirmText();
    static int messageDurationMs() { return 4000; }
    static QString themeNotSavedText() { return QStringLiteral("主题设置未能保存，下次启动将恢复原设置"); }

    bool displayed() const { return m_displayed; }
    void setDisplayed(bool on);

    QString frequency() const;
    bool onlyWifi() const;
    QString updateRowSubtitle() const;
    static bool updatedByPackageManager();
    // "即时检查", "每日检查", ...: an unknown value shows as "每日检查".
    [[nodiscard]] static QString frequencyRowLabel(const QString &frequency);

    bool updateSettingsVisible() const { return m_updateDialog; }
    // {value, label} in the dialog's order: immediate, daily, weekly, manual.
    static QList<FrequencyChoice> frequencyChoices();
    QString draftFrequency() const { return m_draftFrequency; }
    void setDraftFrequency(const QString &value);
    bool draftOnlyWifi() const { return m_draftOnlyWifi; }
    void setDraftOnlyWifi(bool on);
    bool draftAutoInstall() const { return m_draftAutoInstall; }
    void setDraftAutoInstall(bool on);

    bool checking() const { return m_checking; }
    bool offerVisible() const { return m_offerVisible; }
    QString offerTitle() const { return m_offerTitle; }
    QString offerText() const { return m_offerText; }
    QString offerUrl() const { return m_offerUrl; }

    // Start-up hook (the screen reads everything through the settings).
    Q_INVOKABLE void start();
    // The switch: the settings take the choice (the app re-themes at once)
    // and store it. A refused write is said.
    Q_INVOKABLE void _toggleDarkMode(bool value);

    // The text the address field starts with: the stored address (the empty
    // text too), or the default server when none is stored.
    Q_INVOKABLE QString serverAddressForEditor() const;
    // "保存" of the editor: trims, stores (the empty text means offline) and
    // says what was saved.
    Q_INVOKABLE void saveServerAddress(const QString &text);

    // "自动更新": opens the dialog on fresh copies of the stored settings.
    Q_INVOKABLE void _showUpdateSettings();
    Q_INVOKABLE void cancelUpdateSettings();
    // "保存": frequency, only-Wi-Fi, auto-install, in that order.
    Q_INVOKABLE void saveUpdateSettings();

    // "检查更新": a forced check. Only a "nothing newer" answer is reported as
    // up to date; a failed check and offline mode say so.
    Q_INVOKABLE void _manualCheckUpdate();
    // The offer dialog: "以后再说" closes it, "立即更新" closes it and opens
    // the download link.
    Q_INVOKABLE void dismissOffer();
    Q_INVOKABLE void acceptOffer();
    // Hands the link to the system's browser: absolute http(s) URLs only.
    Q_INVOKABLE void _openUpdateUrl(const QString &url);

    // "退出登录": asks first; only confirmLogOut clears the preferences store.
    Q_INVOKABLE void requestLogOut();
    Q_INVOKABLE void cancelLogOut();
    Q_INVOKABLE void confirmLogOut();

    // "清除缓存": left-over update packages and Qt Quick's disk cache.
    Q_INVOKABLE void clearCache();

    // Tests point the cache row at their own folders.
    void setCacheFolders(CacheFolders folders) { m_cache = std::move(folders); }

  Q_SIGNALS:
    void servicesChanged();
    void message(const QString &text);
    void darkModeChanged();
    void logOutConfirmVisibleChanged();
    void displayedChanged();
    void updateSettingsChanged();
    void updateDialogChanged();
    void checkingChanged();
    void offerChanged();

  private:
    void setConfirmVisible(bool on);
    void follow();
    Settings *settings() const;
    void say(const QString &text);
    void setOfferVisible(bool on);

    QPointer<Services> m_services;
    QList<QMetaObject::Connection> m_followed;
    bool m_confirmLogOut = false;
    bool m_displayed = true;
    bool m_updateDialog = false;
    QString m_draftFrequency;
    bool m_draftOnlyWifi = true;
    bool m_draftAutoInstall = false;
    bool m_checking = false;
    bool m_offerVisible = false;
    QString m_offerTitle;
    QString m_offerText;
    QString m_offerUrl;
    CacheFolders m_cache;
};

} // namespace pw
