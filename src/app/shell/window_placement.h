#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QQuickWindow;

namespace pw {

class Settings;

// Puts the window where the reader left it (size, position, maximised) and
// keeps its place as it changes, in a key of this machine only (see
// Settings::window). A place that no screen shows any more is dropped
// for the size alone, held to the screen.
class WindowPlacement : public QObject
{
    Q_OBJECT
  public:
    WindowPlacement(QQuickWindow *window, Settings *settings, QObject *parent = nullptr);

    void restore();
    // Stores the place now (also done 400 ms after the last move and at exit).
    void save();

  private:
    QPointer<QQuickWindow> m_window;
    QPointer<Settings> m_settings;
    QTimer m_settle;
};

} // namespace pw
