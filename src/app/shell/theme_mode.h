#pragma once

#include "models/theme_table.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pw {

class Settings;

// `ThemeMode` in QML: what the Theme singleton shows of the reader's
// light/dark choice. The choice itself has one owner, `Settings.darkMode`;
// this follows it, and says whether a change is to be animated (the reader's
// switch blends over 200 ms; the theme a window starts with does not).
class ThemeMode : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    // Whether the last change is to be animated (a switch, not a start).
    Q_PROPERTY(bool animated READ animated NOTIFY animatedChanged)
    // The two tables the Theme singleton blends between.
    Q_PROPERTY(pw::ThemeTable lightTable READ lightTable CONSTANT)
    Q_PROPERTY(pw::ThemeTable darkTable READ darkTable CONSTANT)
  public:
    // Made by Services only (QML takes a default-constructible singleton's
    // own instance before its factory, so there is no default).
    explicit ThemeMode(QObject *parent);
    // The instance of the Services registered with `engine`.
    static ThemeMode *create(QQmlEngine *engine, QJSEngine *);

    bool dark() const { return m_dark; }
    bool animated() const { return m_animated; }
    static ThemeTable lightTable() { return ThemeTable::lightTheme(); }
    static ThemeTable darkTable() { return ThemeTable::darkTheme(); }

    // Follows `settings` from now on, taking its choice without an animation.
    void follow(Settings *settings);

  Q_SIGNALS:
    void darkChanged();
    void animatedChanged();

  private:
    void set(bool dark, bool animated);
    QPointer<Settings> m_settings;
    bool m_dark = false;
    bool m_animated = false;
};

} // namespace pw
