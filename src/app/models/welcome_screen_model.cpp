/*
 * Drives the welcome screen: a one-shot hold timer leads to a single hand-over, while a one-second
 * tick refreshes the countdown cells. start() sets both going, and _enter() is the common end for
 * the timer and a tap. The pinned entrance time is shared by all models, so each one registers
 * itself in a list through which pinClock() notifies them.
 */
#include "welcome_screen_model.h"

#include "platform/app_context.h"
#include "welcome/welcome_timing.h"

namespace pw {

namespace {
double g_pinnedMs = -1;

QList<WelcomeScreenModel *> &liveModels()
{
    static QList<WelcomeScreenModel *> models;
    return models;
}
} // namespace

WelcomeScreenModel::WelcomeScreenModel(QObject *parent) : QObject(parent)
{
    m_hold.setSingleShot(true);
    // A coarse timer may fire up to 5 % early (210 ms of 4200): the hand-over
    // keeps its full display duration.
    m_hold.setTimerType(Qt::PreciseTimer);
    connect(&m_hold, &QTimer::timeout, this, &WelcomeScreenModel::_enter);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &WelcomeScreenModel::updateCountdown);
    liveModels().append(this);
}

WelcomeScreenModel::~WelcomeScreenModel()
{
    // Unregistered here so that pinClock() never signals a destroyed model.
    liveModels().removeOne(this);
    m_hold.stop();
    m_tick.stop();
}

void WelcomeScreenModel::setDisplayDuration(int ms)
{
    if (ms == m_displayDuration)
        return;
    m_displayDuration = ms;
    // A running hold timer keeps counting from the start with the new length.
    if (m_hold.isActive())
        m_hold.setInterval(ms);
    Q_EMIT displayDurationChanged();
}

void WelcomeScreenModel::setStay(bool stay)
{
    if (stay == m_stay)
        return;
    m_stay = stay;
    // Turning stay on cancels a running hold; turning it off does not start one, as only start()
    // does that.
    if (stay)
        m_hold.stop();
    Q_EMIT stayChanged();
}

QString WelcomeScreenModel::chipText()
{
    return QStringLiteral("▸ ") + WelcomeTiming::_fmtNum(2148) + QStringLiteral(" 里");
}

qreal WelcomeScreenModel::bootDuration() { return WelcomeTiming::bootMs; }

void WelcomeScreenModel::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_stay && !m_entered)
        m_hold.start(m_displayDuration);
    // Filled at once, since the first tick comes a full second later.
    updateCountdown();
    m_tick.start();
}

void WelcomeScreenModel::_enter()
{
    if (m_entered)
        return;
    // Set before the signals, so a handler that calls _enter() again returns at the guard.
    m_entered = true;
    m_hold.stop();
    Q_EMIT enteredChanged();
    Q_EMIT enter();
}

double WelcomeScreenModel::stage(double t, double start, double duration)
{
    return WelcomeTiming::_stage(t, start, duration);
}

double WelcomeScreenModel::eased(double t, double start, double duration)
{
    return WelcomeTiming::eased(t, start, duration);
}

void WelcomeScreenModel::pinClock(double ms)
{
    // All negative times mean "running", so going from -1 to -5 is no change and emits nothing.
    if (ms == g_pinnedMs || (ms < 0 && g_pinnedMs < 0))
        return;
    g_pinnedMs = ms;
    for (WelcomeScreenModel *model : std::as_const(liveModels()))
        Q_EMIT model->pinnedClockChanged();
}

bool WelcomeScreenModel::clockPinned() { return g_pinnedMs >= 0; }

// Gives 0 for a running clock too; clockPinned() tells the two cases apart.
double WelcomeScreenModel::pinnedTime() { return g_pinnedMs < 0 ? 0 : g_pinnedMs; }

// Needs a current AppContext for its clock. The four cells are compared first and share one
// signal: going from 01:00 to 00:59 changes minutes and seconds but emits once.
void WelcomeScreenModel::updateCountdown()
{
    const Clock &clock = *AppContext::current().clock;
    const auto cells = WelcomeTiming::cells(WelcomeTiming::_remaining(clock.now()));
    const QString next[4] = {cells.days, cells.hours, cells.minutes, cells.seconds};
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        if (m_cells[i] != next[i]) {
            m_cells[i] = next[i];
            changed = true;
        }
    }
    if (changed)
        Q_EMIT countdownChanged();
}

} // namespace pw
