#pragma once

#include "theme_table.h"

#include "platform/result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pw {

// State of the application root: the light/dark choice and the two themes.
// The choice changes only through toggleDarkMode (or switchDarkMode), which
// re-themes the app at once and then stores the choice. The theme follows
// the reader's switch also when the secure store refuses the write: the
// choice then lasts for this run, and the caller says so.
class AppRootModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool initialDarkMode READ isDarkMode WRITE setInitialDarkMode NOTIFY darkModeChanged)
    Q_PROPERTY(bool darkMode READ isDarkMode NOTIFY darkModeChanged)
    Q_PROPERTY(pw::ThemeTable theme READ theme NOTIFY darkModeChanged)
    Q_PROPERTY(pw::ThemeTable _lightTheme READ lightTheme CONSTANT)
    Q_PROPERTY(pw::ThemeTable _darkTheme READ darkTheme CONSTANT)
    Q_PROPERTY(int themeAnimationMs READ themeAnimationMs CONSTANT)
  public:
    explicit AppRootModel(QObject *parent = nullptr);

    bool isDarkMode() const { return m_isDarkMode; }
    // Taken once, when the root is created; later writes are ignored.
    void setInitialDarkMode(bool dark);

    ThemeTable theme() const { return m_isDarkMode ? darkTheme() : lightTheme(); }
    static ThemeTable lightTheme() { return ThemeTable::lightTheme(); }
    static ThemeTable darkTheme() { return ThemeTable::darkTheme(); }
    static int themeAnimationMs() { return 200; }

    // "true" means dark; any other value, and no value, means light.
    static bool darkFlagFromStored(const QString *stored);

    Q_INVOKABLE void toggleDarkMode(bool value);
    // toggleDarkMode with the write's result.
    QCoro::Task<Status> switchDarkMode(bool value);

  Q_SIGNALS:
    void darkModeChanged();
    // Emitted when a toggle's write has finished (stored or refused).
    void toggleFinished(bool stored);

  private:
    bool m_isDarkMode = false;
    bool m_initialised = false;
};

// `PathwendApp.of(item)`: the root state of the window that holds `item`, or
// null when there is none.
class PathwendAppLookup : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PathwendApp)
    QML_SINGLETON
  public:
    using QObject::QObject;
    Q_INVOKABLE QObject *of(QObject *item) const;
};

} // namespace pw
