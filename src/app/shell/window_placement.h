#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QQuickWindow;

namespace pw {

class PreferencesStore;

// Puts the window where the reader left it (size, position, maximised) and
// keeps its place as it changes, in a key of this machine only (see
// ReaderPrefs::windowKey). A place that no screen shows any more is dropped
// for the size alone, held to the screen.
class WindowPlacement : public QObject
{
    Q_OBJECT
  public:
    WindowPlacement(QQuickWindow *window, PreferencesStore *prefs, QObject *parent = nullptr);

    void restore();
    // Stores the place now (also done 400 ms after the last move and at exit).
    void save();

  private:
    QPointer<QQuickWindow> m_window;
    QPointer<PreferencesStore> m_prefs;
    QTimer m_settle;
};

} // namespace pw
