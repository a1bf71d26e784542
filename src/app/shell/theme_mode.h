#pragma once

#include "models/theme_table.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pw {

// `ThemeMode` in QML: the light/dark choice the Theme singleton shows, one per
// process. Only the root state (AppRootModel) sets it: at start without an
// animation, on the reader's switch with the 200 ms blend.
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
    static ThemeMode *instance();
    static ThemeMode *create(QQmlEngine *, QJSEngine *);

    bool dark() const { return m_dark; }
    bool animated() const { return m_animated; }
    static ThemeTable lightTable() { return ThemeTable::lightTheme(); }
    static ThemeTable darkTable() { return ThemeTable::darkTheme(); }
    void set(bool dark, bool animated);

  Q_SIGNALS:
    void darkChanged();
    void animatedChanged();

  private:
    // One per process, made by instance(); QML gets it through create().
    ThemeMode() = default;
    bool m_dark = false;
    bool m_animated = false;
};

} // namespace pw
