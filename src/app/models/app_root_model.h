#pragma once

#include "shell/services.h"
#include "theme_table.h"

#include "platform/result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace pw {

// State of the application root: the reader's light/dark choice as the
// window shows it, and the two themes. The choice is held by the settings
// (`Settings.darkMode`, its one owner); this takes the one a window starts
// with and hands on the reader's switch (toggleDarkMode or switchDarkMode),
// which re-themes the app at once and then stores the choice. The theme
// follows the switch also when the secure store refuses the write: the
// choice then lasts for this run, and the caller says so.
class AppRootModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool initialDarkMode READ isDarkMode WRITE setInitialDarkMode NOTIFY darkModeChanged)
    Q_PROPERTY(bool darkMode READ isDarkMode NOTIFY darkModeChanged)
    Q_PROPERTY(pw::ThemeTable theme READ theme NOTIFY darkModeChanged)
    Q_PROPERTY(pw::ThemeTable _lightTheme READ lightTheme CONSTANT)
    Q_PROPERTY(pw::ThemeTable _darkTheme READ darkTheme CONSTANT)
    Q_PROPERTY(int themeAnimationMs READ themeAnimationMs CONSTANT)
  public:
    explicit AppRootModel(QObject *parent = nullptr);

    Services *services() const { return m_services; }
    void setServices(Services *services);

    bool isDarkMode() const;
    // Taken once, when the root is created; later writes are ignored.
    void setInitialDarkMode(bool dark);

    ThemeTable theme() const { return isDarkMode() ? darkTheme() : lightTheme(); }
    static ThemeTable lightTheme() { return ThemeTable::lightTheme(); }
    static ThemeTable darkTheme() { return ThemeTable::darkTheme(); }
    static int themeAnimationMs() { return 200; }

    // "true" means dark; any other value, and no value, means light.
    static bool darkFlagFromStored(const QString *stored);

    Q_INVOKABLE void toggleDarkMode(bool value);
    // toggleDarkMode with the write's result.
    QCoro::Task<Status> switchDarkMode(bool value);

    void classBegin() override {}
    void componentComplete() override;

  Q_SIGNALS:
    void servicesChanged();
    void darkModeChanged();
    // Emitted when a toggle's write has finished (stored or refused).
    void toggleFinished(bool stored);

  private:
    void applyInitial();
    // Follows the settings of the owners now in the services.
    void follow();
    QPointer<Services> m_services;
    std::optional<bool> m_initial; // given, not yet taken
    bool m_initialised = false;
};

} // namespace pw
