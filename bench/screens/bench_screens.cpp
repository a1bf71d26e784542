// Screens in a real window: from the tap on a stage card to the first frame
// of the stage screen, from the tap on a section card to the first frame of
// the section screen for the longest bundled section, the frames of a scroll
// through that section with every card open; and on the main screen, from a
// tap on the 路灯 or 我的 tab to the first frame of its loaded page and from
// a tap on today's card to the detail screen's first frame.
//
// Run under a display, like the screen tests:
//   xvfb-run -a -s "-screen 0 1280x900x24" bench_screens
// The basic render loop keeps rendering on this thread, so a frame's swap
// tells exactly what state it shows.

#include "content/content_record.h"
#include "content/content_service.h"
#include "content/stage_ids.h"
#include "platform/app_context.h"
#include "shell/app_fonts.h"
#include "models/text_scale.h"
#include "painters/emoji_images.h"
#include "shell/scene_graph.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(PathwendPlugin)

namespace {

// The home page's stage card stands in as a plain card that pushes the stage
// screen the way the home page does.
const char *kHarness = R"QML(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

ApplicationWindow {
    id: win
    width: 1000
    height: 800
    visible: true
    property StackView navigator: stack
    property string stageId
    // Off once the main screen's window (which carries out Navigation's
    // requests itself) is up.
    property bool listening: true
    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    font.family: Theme.fontFamily
    color: Theme.background

    AppRootModel { id: rootState; initialDarkMode: false }
    function popImmediate() { stack.pop(stack.get(stack.depth - 2), StackView.Immediate) }
    Component { id: stageComponent; StageDetailScreenNew { } }
    Component { id: sectionComponent; SectionDetailScreen { } }

    // The stage screen asks for a section, and for back, through Navigation.
    Connections {
        target: Navigation
        enabled: win.listening
        function onOpenRequested(name: string, id: string) {
            const slash = id.indexOf("/")
            if (name === "section" && slash > 0)
                stack.push(sectionComponent, { stageId: id.slice(0, slash), sectionId: id.slice(slash + 1) })
        }
        function onBackRequested() { stack.pop() }
    }

    ScreenStack {
        id: stack
        anchors.fill: parent
        initialItem: Item {
            objectName: "home"
            Rectangle {
                objectName: "stageCard"
                x: 100; y: 100; width: 200; height: 200
                radius: 12
                color: "#FFF3E3CE"
                MouseArea {
                    anchors.fill: parent
                    onClicked: stack.push(stageComponent, { stageId: win.stageId })
                }
            }
        }
    }
}
)QML";

// The real main screen with its tab bar, for taps on the tabs and on
// today's card.
const char *kTabsHarness = R"QML(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

ApplicationWindow {
    id: win
    width: 1000
    height: 800
    visible: true
    readonly property StackView navigator: main.navigator
    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    font.family: Theme.fontFamily
    color: Theme.background

    AppRootModel { id: rootState; initialDarkMode: false }
    function popImmediate() { navigator.pop(navigator.get(navigator.depth - 2), StackView.Immediate) }
    MainScreen { id: main; anchors.fill: parent }
}
)QML";

struct Longest
{
    QString stageId;
    QString sectionId;
    int length = 0;
};

// The longest numbered section of the bundled handbook.
Longest findLongest()
{
    Longest best;
    const QVariantMap index =
        QCoro::waitFor(pw::ContentService::loadJsonAsset(QStringLiteral("assets/data/index.json")));
    for (const QVariant &v : pw::recordList(index, QStringLiteral("stages"))) {
        const QVariantMap entry = v.toMap();
        const QString stageId = pw::recordText(entry, QStringLiteral("id"));
        const QVariantMap file = QCoro::waitFor(pw::ContentService::loadStageFile(stageId));
        for (const QVariant &s : pw::recordList(file, QStringLiteral("sections"))) {
            const QVariantMap section = s.toMap();
            const QString id = pw::recordText(section, QStringLiteral("id"));
            const int len = int(pw::recordText(section, QStringLiteral("content")).size());
            if (pw::isNumberedSectionId(id) && len > best.length)
                best = {stageId, id, len};
        }
    }
    return best;
}

class Harness
{
  public:
    Harness()
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        pw::EmojiImages::addProviderTo(m_engine);
        m_engine.loadData(kHarness);
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0));
        if (!m_window)
            qFatal("bench_screens: the harness window did not load");
        m_longest = findLongest();
        m_window->setProperty("stageId", m_longest.stageId);
        if (!QTest::qWaitForWindowExposed(m_window))
            qFatal("bench_screens: the window was never shown");
        settle();
    }

    QQuickWindow *window() const { return m_window; }
    const Longest &longest() const { return m_longest; }

    QQuickItem *find(QObject *root, const QString &name) const
    {
        if (root->objectName() == name)
            return qobject_cast<QQuickItem *>(root);
        if (auto *item = qobject_cast<QQuickItem *>(root)) {
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = find(child, name))
                    return found;
            }
        }
        return nullptr;
    }
    QQuickItem *find(const QString &name) const { return find(m_window->contentItem(), name); }

    QObject *navigator() const { return m_window->property("navigator").value<QObject *>(); }
    QQuickItem *currentScreen() const { return navigator()->property("currentItem").value<QQuickItem *>(); }

    // Clicks the centre of `item` and returns the milliseconds until the end of
    // the first frame for which `ready` holds. A frame rendered while the click
    // is still being handled counts too.
    double tapUntilFrame(QQuickItem *item, const std::function<bool()> &ready)
    {
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        double ms = -1;
        QElapsedTimer timer;
        const auto conn = QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [&] {
            if (ms < 0 && ready())
                ms = timer.nsecsElapsed() / 1e6;
        });
        timer.start();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
        QObject::disconnect(conn);
        return ms >= 0 ? ms : waitFrame(ready, timer);
    }

    // Milliseconds from now until the end of the first frame for which `ready` holds.
    double waitFrame(const std::function<bool()> &ready, const QElapsedTimer &timer)
    {
        double ms = -1;
        QEventLoop loop;
        const auto conn = QObject::connect(m_window, &QQuickWindow::frameSwapped, &loop, [&] {
            if (ms < 0 && ready()) {
                ms = timer.nsecsElapsed() / 1e6;
                loop.quit();
            }
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        m_window->update();
        loop.exec();
        QObject::disconnect(conn);
        return ms;
    }

    // Pops back to `depth` without a transition and lets the window settle.
    void popTo(int depth)
    {
        while (navigator()->property("depth").toInt() > depth) {
            QMetaObject::invokeMethod(m_window, "popImmediate");
        }
        settle();
    }

    void settle()
    {
        QElapsedTimer t;
        t.start();
        while (navigator()->property("busy").toBool() && t.elapsed() < 5000)
            QTest::qWait(5);
        QTest::qWait(30);
    }

    bool stageReady() const
    {
        QQuickItem *s = currentScreen();
        if (!s || s->objectName() != QLatin1String("StageDetailScreenNew"))
            return false;
        QObject *model = s->property("model").value<QObject *>();
        return model && !model->property("loading").toBool() && find(s, QStringLiteral("sectionGrid"));
    }

    bool sectionReady() const
    {
        QQuickItem *s = currentScreen();
        if (!s || s->objectName() != QLatin1String("SectionDetailScreen"))
            return false;
        QObject *model = s->property("model").value<QObject *>();
        return model && model->property("page").toString() == QLatin1String("section") &&
               find(s, QStringLiteral("readMark"));
    }

    // Opens the stage screen and scrolls the longest section's card into view.
    QQuickItem *openStageAndShowCard()
    {
        tapUntilFrame(find(QStringLiteral("stageCard")), [this] { return stageReady(); });
        settle();
        QQuickItem *screen = currentScreen();
        QQuickItem *card = find(screen, QStringLiteral("sectionCard_") + m_longest.sectionId);
        QQuickItem *flick = find(screen, QStringLiteral("stageScroll"));
        if (!card || !flick)
            qFatal("bench_screens: no card for the longest section");
        QQuickItem *content = flick->property("contentItem").value<QQuickItem *>();
        const qreal y = card->mapToItem(content, QPointF(0, 0)).y();
        const qreal maxY = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        flick->setProperty("contentY", std::clamp<qreal>(y - 100, 0, maxY));
        settle();
        return card;
    }

  private:
    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_window;
    Longest m_longest;
};

// The main screen in its own window: tab taps and the devotional card.
class TabsHarness
{
  public:
    TabsHarness()
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        pw::EmojiImages::addProviderTo(m_engine);
        m_engine.loadData(kTabsHarness);
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0));
        if (!m_window)
            qFatal("bench_screens: the tabs window did not load");
        if (!QTest::qWaitForWindowExposed(m_window))
            qFatal("bench_screens: the tabs window was never shown");
        settle();
    }

    QQuickWindow *window() const { return m_window; }
    QQuickItem *find(const QString &name) const { return find(m_window->contentItem(), name); }
    QQuickItem *find(QQuickItem *root, const QString &name) const
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }
    QObject *navigator() const { return m_window->property("navigator").value<QObject *>(); }
    QQuickItem *currentScreen() const { return navigator()->property("currentItem").value<QQuickItem *>(); }

    // Presses `item`, lets the pressed look render, then releases it (the
    // moment a tap acts) and returns the milliseconds from the release to
    // the end of the first frame for which `ready` holds. A frame rendered
    // while the release is still being handled counts too.
    double tapUntilFrame(QQuickItem *item, const std::function<bool()> &ready)
    {
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(m_window, Qt::LeftButton, {}, centre);
        QTest::qWait(30);
        double ms = -1;
        QElapsedTimer timer;
        QEventLoop loop;
        const auto conn = QObject::connect(m_window, &QQuickWindow::frameSwapped, &loop, [&] {
            if (ms < 0 && ready()) {
                ms = timer.nsecsElapsed() / 1e6;
                loop.quit();
            }
        });
        timer.start();
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, centre);
        if (ms < 0) {
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            m_window->update();
            loop.exec();
        }
        QObject::disconnect(conn);
        return ms;
    }

    // The tab's page is in place and shows its loaded state.
    bool devotionalReady() const
    {
        QQuickItem *page = find(QStringLiteral("DevotionalPage"));
        QObject *model = page ? page->property("model").value<QObject *>() : nullptr;
        return model && model->property("state").toInt() != 0 && find(page, QStringLiteral("todayCard"));
    }
    bool profileReady() const
    {
        QQuickItem *page = find(QStringLiteral("ProfilePage"));
        QQuickItem *strip = page ? find(page, QStringLiteral("weeklyStrip")) : nullptr;
        return strip && strip->isVisible();
    }
    bool detailReady() const
    {
        QQuickItem *s = currentScreen();
        return s && s->objectName() == QLatin1String("DevotionalDetailScreen") &&
               find(s, QStringLiteral("completeButton"));
    }

    void selectTab(int index)
    {
        QQuickItem *item = find(QStringLiteral("navItem") + QString::number(index));
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
        settle();
    }
    void popTo(int depth)
    {
        while (navigator()->property("depth").toInt() > depth)
            QMetaObject::invokeMethod(m_window, "popImmediate");
        settle();
    }
    void settle()
    {
        QElapsedTimer t;
        t.start();
        while (navigator() && navigator()->property("busy").toBool() && t.elapsed() < 5000)
            QTest::qWait(5);
        QTest::qWait(30);
    }

  private:
    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_window;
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

Harness *g_harness = nullptr;
std::unique_ptr<TabsHarness> g_tabs;

// The main screen's window, made on first use: its stack answers Navigation,
// so the reading screens' window stops listening from then on.
TabsHarness &tabs()
{
    if (!g_tabs) {
        g_harness->window()->setProperty("listening", false);
        g_tabs = std::make_unique<TabsHarness>();
    }
    return *g_tabs;
}

// From a tap on a tab to the first frame of its loaded page; the home tab is
// selected again between taps, so every tap builds the page afresh.
void tapTab(benchmark::State &state, int index, bool (TabsHarness::*ready)() const)
{
    TabsHarness &h = tabs();
    h.popTo(1);
    for (auto _ : state) {
        h.selectTab(0);
        const double ms =
            h.tapUntilFrame(h.find(QStringLiteral("navItem") + QString::number(index)), [&] { return (h.*ready)(); });
        if (ms < 0) {
            state.SkipWithError("the tab's page never showed");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    h.selectTab(0);
}

void BM_TapDevotionalTabToFirstFrame(benchmark::State &state) { tapTab(state, 1, &TabsHarness::devotionalReady); }

void BM_TapProfileTabToFirstFrame(benchmark::State &state) { tapTab(state, 2, &TabsHarness::profileReady); }

void BM_TapTodayCardToFirstFrame(benchmark::State &state)
{
    TabsHarness &h = tabs();
    h.popTo(1);
    h.selectTab(1);
    for (auto _ : state) {
        QQuickItem *card = h.find(QStringLiteral("todayCard"));
        if (!card) {
            state.SkipWithError("no card for today");
            break;
        }
        const double ms = h.tapUntilFrame(card, [&] { return h.detailReady(); });
        if (ms < 0) {
            state.SkipWithError("the detail screen never showed");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        h.popTo(1);
    }
    h.selectTab(0);
}

void BM_TapStageCardToFirstFrame(benchmark::State &state)
{
    Harness &h = *g_harness;
    for (auto _ : state) {
        const double ms = h.tapUntilFrame(h.find(QStringLiteral("stageCard")), [&] { return h.stageReady(); });
        if (ms < 0) {
            state.SkipWithError("the stage screen never showed");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        h.popTo(1);
    }
    state.SetLabel(h.longest().stageId.toStdString());
}

void BM_TapSectionCardToFirstFrame(benchmark::State &state)
{
    Harness &h = *g_harness;
    h.popTo(1);
    h.openStageAndShowCard();
    for (auto _ : state) {
        // The grid's cards are rebuilt when the read ids reload on return.
        QQuickItem *card = h.find(h.currentScreen(), QStringLiteral("sectionCard_") + h.longest().sectionId);
        if (!card) {
            state.SkipWithError("no card for the longest section");
            break;
        }
        const double ms = h.tapUntilFrame(card, [&] { return h.sectionReady(); });
        if (ms < 0) {
            state.SkipWithError("the section screen never showed");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        h.popTo(2);
    }
    h.popTo(1);
    state.SetLabel((h.longest().sectionId + QStringLiteral(", %1 characters").arg(h.longest().length)).toStdString());
}

// One frame of a scroll through the longest section, every card open: the
// time from a scroll step to the end of the frame that shows it.
void BM_ScrollLongSectionAllCardsOpen(benchmark::State &state)
{
    Harness &h = *g_harness;
    h.popTo(1);
    QQuickItem *card = h.openStageAndShowCard();
    h.tapUntilFrame(card, [&] { return h.sectionReady(); });
    h.settle();
    QQuickItem *screen = h.currentScreen();
    QQuickItem *flick = h.find(screen, QStringLiteral("sectionScroll"));
    // Open every card.
    int opened = 0;
    std::function<void(QQuickItem *)> openAll = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("sectionCard") ||
            item->objectName() == QLatin1String("footprintCard")) {
            item->setProperty("expanded", true);
            ++opened;
        }
        for (QQuickItem *child : item->childItems())
            openAll(child);
    };
    openAll(screen);
    h.settle();
    const qreal maxY = flick->property("contentHeight").toReal() - flick->height();
    const qreal step = 24; // about one wheel notch
    qreal y = 0;
    double worstWork = 0;
    double worstWall = 0;
    double wallSum = 0;
    std::vector<double> works;
    FrameStartWatch frameStart(h.window());
    for (auto _ : state) {
        y += step;
        if (y > maxY)
            y = 0;
        QElapsedTimer timer;
        timer.start();
        flick->setProperty("contentY", y);
        const double handled = timer.nsecsElapsed() / 1e6;
        frameStart.reset(&timer);
        const double wall = h.waitFrame([] { return true; }, timer);
        // The frame's own work: the scroll step's bindings, then polish,
        // sync, render and swap. The wait for the frame tick is left out.
        const double begun = frameStart.atMs();
        const double work = handled + (begun >= 0 ? wall - begun : wall - handled);
        worstWork = std::max(worstWork, work);
        worstWall = std::max(worstWall, wall);
        wallSum += wall;
        works.push_back(work);
        state.SetIterationTime(work / 1000.0);
    }
    state.counters["cards_open"] = opened;
    state.counters["scroll_extent_px"] = maxY;
    state.counters["worst_frame_work_ms"] = worstWork;
    std::sort(works.begin(), works.end());
    if (!works.empty()) {
        state.counters["p50_frame_work_ms"] = works.at(works.size() / 2);
        state.counters["p95_frame_work_ms"] = works.at(works.size() * 95 / 100);
        state.counters["frames_over_16ms"] =
            double(std::count_if(works.begin(), works.end(), [](double w) { return w > 16.0; }));
    }
    state.counters["mean_step_to_swap_ms"] = wallSum / std::max<qint64>(1, state.iterations());
    state.counters["worst_step_to_swap_ms"] = worstWall;
    h.popTo(1);
}

// A text-size step on the longest section, every card open: from the new
// scale to the end of the frame that shows the text laid out again at it.
void BM_TextScaleLongSectionAllCardsOpen(benchmark::State &state)
{
    Harness &h = *g_harness;
    h.popTo(1);
    QQuickItem *card = h.openStageAndShowCard();
    h.tapUntilFrame(card, [&] { return h.sectionReady(); });
    h.settle();
    QQuickItem *screen = h.currentScreen();
    std::function<void(QQuickItem *)> openAll = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("sectionCard") || item->objectName() == QLatin1String("footprintCard"))
            item->setProperty("expanded", true);
        for (QQuickItem *child : item->childItems())
            openAll(child);
    };
    openAll(screen);
    h.settle();
    pw::TextScale *scale = pw::TextScale::instance();
    const double steps[] = {1.1, 1.2, 1.3, 1.4, 1.3, 1.2, 1.1, 1.0};
    size_t next = 0;
    std::vector<double> walls;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        scale->setScale(steps[next++ % std::size(steps)]);
        const double wall = h.waitFrame([] { return true; }, timer);
        walls.push_back(wall);
        state.SetIterationTime(wall / 1000.0);
    }
    std::sort(walls.begin(), walls.end());
    if (!walls.empty()) {
        state.counters["p50_ms"] = walls.at(walls.size() / 2);
        state.counters["p95_ms"] = walls.at(walls.size() * 95 / 100);
    }
    scale->setScale(1.0);
    h.popTo(1);
}

} // namespace

BENCHMARK(BM_TapStageCardToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_TapSectionCardToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ScrollLongSectionAllCardsOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_TextScaleLongSectionAllCardsOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
// After the reading screens: from here on the main screen's window answers Navigation.
BENCHMARK(BM_TapDevotionalTabToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_TapProfileTabToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_TapTodayCardToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    qputenv("QSG_RENDER_LOOP", "basic");
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0); // measure the work, not the display's refresh
    QSurfaceFormat::setDefaultFormat(format);

    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The scene graph the app picks on this display.
    pw::SceneGraph::apply();
    pw::AppFonts::install(QStringLiteral(PATHWEND_FONT_DIR));

    QTemporaryDir dataDir;
    pw::AppContext::install(pw::AppContext::makeLocal(dataDir.path(), QStringLiteral(":/assets")));
    if (const pw::Status offline = pw::AppContext::current().prefs->setValue(QStringLiteral("api_base_url"), QString());
        !offline)
        qFatal("%s", qPrintable(offline.error()));

    Harness harness;
    g_harness = &harness;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_tabs.reset();
    g_harness = nullptr;
    return 0;
}
