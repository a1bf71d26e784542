#pragma once

#include "welcome/welcome_timing.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace pw {

// State of the welcome screen: the one-way hand-over (by the hold timer or
// the first tap), the entrance clock's curves, and the live countdown to the
// next salon meeting read from the platform clock.
class WelcomeScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int displayDuration READ displayDuration WRITE setDisplayDuration NOTIFY displayDurationChanged)
    Q_PROPERTY(bool stay READ stay WRITE setStay NOTIFY stayChanged)
    Q_PROPERTY(bool entered READ entered NOTIFY enteredChanged)
    Q_PROPERTY(QString days READ days NOTIFY countdownChanged)
    Q_PROPERTY(QString hours READ hours NOTIFY countdownChanged)
    Q_PROPERTY(QString minutes READ minutes NOTIFY countdownChanged)
    Q_PROPERTY(QString seconds READ seconds NOTIFY countdownChanged)
    Q_PROPERTY(QString chipText READ chipText CONSTANT)
    Q_PROPERTY(qreal bootDuration READ bootDuration CONSTANT)
    Q_PROPERTY(bool clockPinned READ clockPinned NOTIFY pinnedClockChanged)
    Q_PROPERTY(qreal pinnedTime READ pinnedTime NOTIFY pinnedClockChanged)
    // The road's cycle and the pulse's half period, in milliseconds.
    Q_PROPERTY(qreal roadCycle READ roadCycle CONSTANT)
    Q_PROPERTY(qreal pulseHalf READ pulseHalf CONSTANT)
    // The road's value and the pulse at the pinned time (tests).
    Q_PROPERTY(qreal pinnedRoadValue READ pinnedRoadValue NOTIFY pinnedClockChanged)
    Q_PROPERTY(qreal pinnedPulseValue READ pinnedPulseValue NOTIFY pinnedClockChanged)
  public:
    explicit WelcomeScreenModel(QObject *parent = nullptr);
    ~WelcomeScreenModel() override;

    int displayDuration() const { return m_displayDuration; }
    void setDisplayDuration(int ms);
    bool stay() const { return m_stay; }
    void setStay(bool stay);
    bool entered() const { return m_entered; }
    QString days() const { return m_cells[0]; }
    QString hours() const { return m_cells[1]; }
    QString minutes() const { return m_cells[2]; }
    QString seconds() const { return m_cells[3]; }
    static QString chipText();
    static qreal bootDuration();

    // Start-up hook: starts the hold timer (unless told to stay until a tap)
    // and the countdown.
    Q_INVOKABLE void start();
    // Hands over: the first call sets entered, stops the hold timer and
    // emits enter(); any later call does nothing.
    Q_INVOKABLE void _enter();

    // The entrance curves at time t (milliseconds since the screen started).
    Q_INVOKABLE static double stage(double t, double start, double duration);
    Q_INVOKABLE static double eased(double t, double start, double duration);

    // Screen tests and snapshots hold the entrance clock at a fixed time
    // (milliseconds, 0 … 3200); a negative time lets it run. Screens already
    // shown follow a new time as they would a frame of the running clock.
    static void pinClock(double ms);
    static bool clockPinned();
    static double pinnedTime();
    static double roadCycle() { return WelcomeTiming::roadCycleMs; }
    static double pulseHalf() { return WelcomeTiming::pulseHalfMs; }
    static double pinnedRoadValue() { return WelcomeTiming::roadValue(pinnedTime()); }
    static double pinnedPulseValue() { return WelcomeTiming::pulseValue(pinnedTime()); }

  Q_SIGNALS:
    void enter();
    void displayDurationChanged();
    void stayChanged();
    void enteredChanged();
    void countdownChanged();
    void pinnedClockChanged();

  private:
    void updateCountdown();

    int m_displayDuration = 4200;
    bool m_stay = false;
    bool m_started = false;
    bool m_entered = false;
    QTimer m_hold;
    QTimer m_tick;
    QString m_cells[4] = {QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00")};
};

} // namespace pw
