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

#include "platform/app_context.h"
#include "screen_harness.h"
#include "shell/app_fonts.h"
#include "shell/scene_graph.h"
#include "shell/services.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(PathwendPlugin)

namespace {

using pw::bench::FrameStartWatch;
using pw::bench::ReadingHarness;
using pw::bench::TabsHarness;

ReadingHarness *g_harness = nullptr;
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
    ReadingHarness &h = *g_harness;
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
    ReadingHarness &h = *g_harness;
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
    ReadingHarness &h = *g_harness;
    int opened = 0;
    QQuickItem *screen = h.openLongSectionAllCardsOpen(&opened);
    QQuickItem *flick = h.find(screen, QStringLiteral("sectionScroll"));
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
    ReadingHarness &h = *g_harness;
    h.openLongSectionAllCardsOpen();
    pw::Settings *scale = g_benchServices->settings();
    const double steps[] = {1.1, 1.2, 1.3, 1.4, 1.3, 1.2, 1.1, 1.0};
    size_t next = 0;
    std::vector<double> walls;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        scale->setTextScale(steps[next++ % std::size(steps)]);
        const double wall = h.waitFrame([] { return true; }, timer);
        walls.push_back(wall);
        state.SetIterationTime(wall / 1000.0);
    }
    std::sort(walls.begin(), walls.end());
    if (!walls.empty()) {
        state.counters["p50_ms"] = walls.at(walls.size() / 2);
        state.counters["p95_ms"] = walls.at(walls.size() * 95 / 100);
    }
    scale->setTextScale(1.0);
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
    const auto ctx = pw::AppContext::makeLocal(dataDir.path(), QStringLiteral(":/assets"));
    pw::AppContext::install(ctx);
    pw::Services services(ctx);
    g_benchServices = &services;
    if (const pw::Status offline = pw::AppContext::current().prefs->setValue(QStringLiteral("api_base_url"), QString());
        !offline)
        qFatal("%s", qPrintable(offline.error()));

    ReadingHarness harness;
    g_harness = &harness;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_tabs.reset();
    g_harness = nullptr;
    g_benchServices = nullptr;
    return 0;
}
