#pragma once

#include "platform/cache_folders.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pw {

// The settings screen's rows that work on the local stores: the dark-mode
// switch, the server address editor, log-out (after a confirmation) and the
// cache row.
// Messages go out through `message` as snack-bar texts; a model that is gone
// (screen closed) sends nothing.
class SettingsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool darkMode READ darkMode NOTIFY darkModeChanged)
    Q_PROPERTY(bool logOutConfirmVisible READ logOutConfirmVisible NOTIFY logOutConfirmVisibleChanged)
    Q_PROPERTY(QString logOutConfirmTitle READ logOutConfirmTitle CONSTANT)
    Q_PROPERTY(QString logOutConfirmText READ logOutConfirmText CONSTANT)
    Q_PROPERTY(int messageDurationMs READ messageDurationMs CONSTANT)
public:
    explicit SettingsScreenModel(QObject *parent = nullptr);

    bool darkMode() const { return m_darkMode; }
    bool logOutConfirmVisible() const { return m_confirmLogOut; }
    static QString logOutConfirmTitle();
    static QString logOutConfirmText();
    static int messageDurationMs() { return 4000; }

    // Start-up hook: loads the dark-mode switch from the stored theme choice.
    Q_INVOKABLE void start();
    Q_INVOKABLE void _loadDarkMode();
    // The switch: stores the choice, shows it, then hands it to the app root
    // (`root`, the window's AppRootModel; may be null), which re-themes the app.
    Q_INVOKABLE void _toggleDarkMode(bool value, QObject *root);

    // The text the address field starts with: the stored address (the empty
    // text too), or the default server when none is stored.
    Q_INVOKABLE QString serverAddressForEditor() const;
    // "保存" of the editor: trims, stores (the empty text means offline) and
    // says what was saved.
    Q_INVOKABLE void saveServerAddress(const QString &text);

    // "退出登录": asks first; only confirmLogOut clears the preferences store.
    Q_INVOKABLE void requestLogOut();
    Q_INVOKABLE void cancelLogOut();
    Q_INVOKABLE void confirmLogOut();

    // "清除缓存": left-over update packages and Qt Quick's disk cache.
    Q_INVOKABLE void clearCache();

    // Tests point the cache row at their own folders.
    void setCacheFolders(CacheFolders folders) { m_cache = std::move(folders); }

Q_SIGNALS:
    void message(const QString &text);
    void darkModeChanged();
    void logOutConfirmVisibleChanged();

private:
    void setConfirmVisible(bool on);
    void setDarkMode(bool on);

    bool m_darkMode = false;
    bool m_confirmLogOut = false;
    CacheFolders m_cache;
};

} // namespace pw
