#pragma once

#include "welcome/welcome_timing.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pw {

// The splash gate: shows the welcome screen until it hands over, then the main
// screen in its place, for good. Starts the background sync sequence once.
class SplashGateModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool welcome READ welcome NOTIFY welcomeChanged)
    Q_PROPERTY(int displayDurationMs READ displayDurationMs CONSTANT)
    Q_PROPERTY(int preloadAfterMs READ preloadAfterMs CONSTANT)
  public:
    using QObject::QObject;

    bool welcome() const { return m_welcome; }
    static int displayDurationMs() { return 4200; }
    // When the main screen starts being made in the background, beneath the
    // welcome screen: once the welcome entrance has played, so neither the
    // first frame nor the entrance waits for it, and it is ready for the
    // hand-over (a hand-over before then makes it at once).
    static int preloadAfterMs() { return int(WelcomeTiming::bootMs); }
    // How long after the hand-over the welcome scene's leftovers are released.
    static int releaseAfterMs() { return 500; }
    // Milliseconds since the latest hand-over of this process, -1 before one.
    static double sinceHandOverMs();

    // Start-up hook: runs the sync service's start sequence in the background.
    Q_INVOKABLE void start();
    // Completion callback of the welcome screen; only the first call counts.
    Q_INVOKABLE void handOver();

  Q_SIGNALS:
    void welcomeChanged();

  private:
    bool m_welcome = true;
    bool m_started = false;
};

} // namespace pw
