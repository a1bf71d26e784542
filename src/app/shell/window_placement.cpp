/*
 * Saves and restores one window's geometry through the settings. Each change of place, size or
 * state restarts a single-shot timer, so a drag that sends hundreds of signals is written once,
 * after it rests; quitting saves directly. Window and settings are held weakly, and both
 * directions do nothing once either is gone.
 */
#include "window_placement.h"

#include "platform/logging.h"
#include "platform/preferences_store.h"
#include "reading/reader_prefs.h"
#include "settings/settings.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

namespace pw {

WindowPlacement::WindowPlacement(QQuickWindow *window, Settings *settings, QObject *parent)
    : QObject(parent), m_window(window), m_settings(settings)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(400);
    connect(&m_settle, &QTimer::timeout, this, &WindowPlacement::save);
    auto moved = [this] { m_settle.start(); };
    connect(window, &QWindow::xChanged, this, moved);
    connect(window, &QWindow::yChanged, this, moved);
    connect(window, &QWindow::widthChanged, this, moved);
    connect(window, &QWindow::heightChanged, this, moved);
    connect(window, &QWindow::windowStateChanged, this, moved);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowPlacement::save);
}

void WindowPlacement::restore()
{
    if (!m_window || !m_settings)
        return;
    const auto stored = m_settings->window();
    if (!stored)
        return;
    QRect rect = stored->normal;
    // A stored size below the window's minimum is raised to it before the screen is looked up,
    // since the centre depends on the size.
    rect.setWidth(std::max(rect.width(), m_window->minimumWidth()));
    rect.setHeight(std::max(rect.height(), m_window->minimumHeight()));
    // The centre decides: a window partly off the edge keeps its place as long as its middle is on
    // a screen.
    const QScreen *shown = QGuiApplication::screenAt(rect.center());
    if (shown) {
        m_window->setGeometry(rect);
    } else if (const QScreen *primary = QGuiApplication::primaryScreen()) {
        // The screen it stood on is gone: keep the size, on the main screen.
        const QRect avail = primary->availableGeometry();
        // A stored 1920 x 1000 on an available 1366 x 728 becomes 1366 x 728.
        m_window->resize(std::min(rect.width(), avail.width()), std::min(rect.height(), avail.height()));
    }
    if (stored->maximised)
        m_window->setWindowStates(Qt::WindowMaximized);
}

void WindowPlacement::save()
{
    // Drops a pending timer, so a save at exit isn't followed by another.
    m_settle.stop();
    if (!m_window || !m_settings || !m_window->isVisible())
        return;
    // Full screen counts as maximised, and comes back as maximised.
    const bool maximised = m_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    ReaderPrefs::Window w;
    w.maximised = maximised;
    // While maximised the place to return to is the one stored before.
    if (maximised) {
        const auto before = m_settings->window();
        w.normal = before ? before->normal : QRect(m_window->position(), QSize(1000, 800));
    } else {
        w.normal = m_window->geometry();
    }
    if (const Status saved = m_settings->setWindow(w); !saved)
        qCDebug(lcApp).noquote() << "Window place not saved:" << saved.error();
}

} // namespace pw
