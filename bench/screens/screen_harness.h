#pragma once

// The windows the screen benchmarks tap in, and what they wait for.

#include <QElapsedTimer>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>

namespace pw {
class Services;
}

// The state owners the harness windows see (main makes them over the bench context).
inline pw::Services *g_benchServices = nullptr;

namespace pw::bench {

// The longest numbered section of the bundled handbook.
struct Longest
{
    QString stageId;
    QString sectionId;
    int length = 0;
};
Longest findLongest();

// A window loaded from QML text whose `navigator` property is its StackView.
class WindowHarness
{
  public:
    virtual ~WindowHarness() = default;

    QQuickWindow *window() const { return m_window; }
    // The item named `name` under `root` (the window's content when none).
    QQuickItem *find(QQuickItem *root, const QString &name) const;
    QQuickItem *find(const QString &name) const { return find(m_window->contentItem(), name); }
    QObject *navigator() const { return m_window->property("navigator").value<QObject *>(); }
    QQuickItem *currentScreen() const { return navigator()->property("currentItem").value<QQuickItem *>(); }

    // Milliseconds from now until the end of the first frame for which `ready` holds.
    double waitFrame(const std::function<bool()> &ready, const QElapsedTimer &timer);
    // Pops back to `depth` without a transition and lets the window settle.
    void popTo(int depth);
    // Waits until the stack's transition has ended, and a little more.
    void settle();

  protected:
    // Loads `qml`; `name` says which window failed. `beforeShown` runs once
    // the window exists, before it is waited for.
    void load(const char *qml, const char *name, const std::function<void()> &beforeShown = {});

  private:
    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_window;
};

// A card that pushes the stage screen for the longest section's stage, and
// the reading screens it opens.
class ReadingHarness : public WindowHarness
{
  public:
    ReadingHarness();

    const Longest &longest() const { return m_longest; }

    // Clicks the centre of `item` and returns the milliseconds until the end of
    // the first frame for which `ready` holds. A frame rendered while the click
    // is still being handled counts too.
    double tapUntilFrame(QQuickItem *item, const std::function<bool()> &ready);
    bool stageReady() const;
    bool sectionReady() const;
    // Opens the stage screen and scrolls the longest section's card into view.
    QQuickItem *openStageAndShowCard();
    // Opens the longest section with every card open; its screen.
    QQuickItem *openLongSectionAllCardsOpen(int *opened = nullptr);

  private:
    Longest m_longest;
};

// The real main screen with its tab bar: tab taps and the devotional card.
class TabsHarness : public WindowHarness
{
  public:
    TabsHarness();

    // Presses `item`, lets the pressed look render, then releases it (the
    // moment a tap acts) and returns the milliseconds from the release to
    // the end of the first frame for which `ready` holds. A frame rendered
    // while the release is still being handled counts too.
    double tapUntilFrame(QQuickItem *item, const std::function<bool()> &ready);
    // The tab's page is in place and shows its loaded state.
    bool devotionalReady() const;
    bool profileReady() const;
    bool detailReady() const;
    void selectTab(int index);
};

// When the window's next frame began: the update request that renders it,
// read on the timer of the step being measured.
class FrameStartWatch : public QObject
{
  public:
    explicit FrameStartWatch(QWindow *window) : m_window(window) { window->installEventFilter(this); }
    ~FrameStartWatch() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    void reset(const QElapsedTimer *timer)
    {
        m_timer = timer;
        m_atMs = -1;
    }
    double atMs() const { return m_atMs; }

  protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && m_timer && m_atMs < 0)
            m_atMs = m_timer->nsecsElapsed() / 1e6;
        return QObject::eventFilter(obj, event);
    }

  private:
    QPointer<QWindow> m_window;
    const QElapsedTimer *m_timer = nullptr;
    double m_atMs = -1;
};

} // namespace pw::bench
