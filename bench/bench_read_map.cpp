// The read map with a long history: 10,000 marks. One mark (decode, change,
// encode, atomic write of the preferences file) and the home page's full
// statistics must each stay well under 10 ms.

#include "platform/app_context.h"
#include "progress/access_service.h"
#include "progress/read_stats.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace pw;

namespace {

constexpr int kMarks = 10000;
constexpr qint64 kNow = 1718000000000;

// 10,000 marks spread over about three years, in first-read order.
ReadMap history()
{
    ReadMap m;
    qint64 t = kNow - qint64(kMarks) * 9000000; // one mark every 2.5 h
    for (int i = 0; i < kMarks; ++i) {
        const int stage = 1 + (i * 24) / kMarks;
        m.mark(QStringLiteral("stage_%1.%2.%3").arg(stage, 2, 10, QLatin1Char('0')).arg(stage).arg(i), t);
        t += 9000000;
    }
    return m;
}

// A benchmark whose setup or step failed measures nothing: stop at once.
void must(const Status &s)
{
    if (!s) {
        std::fprintf(stderr, "%s\n", qPrintable(s.error()));
        std::abort();
    }
}

std::shared_ptr<AppContext> contextWithHistory(const QString &dataDir)
{
    auto ctx = AppContext::makeLocal(dataDir);
    ctx->clock = std::make_shared<TestClock>(kNow, QTimeZone::systemTimeZone());
    must(ctx->prefs->setString("api_base_url", QString())); // offline: the mark alone
    must(ctx->prefs->setString("update_frequency", "daily"));
    must(ctx->prefs->setString("read_map", QString::fromUtf8(history().encode())));
    return ctx;
}

void markReadOn(benchmark::State &state, bool onDisk)
{
    QTemporaryDir dir;
    auto ctx = contextWithHistory(onDisk ? dir.path() : QString());
    AppContext::install(ctx);
    auto *clock = static_cast<TestClock *>(ctx->clock.get());
    int i = 0;
    for (auto _ : state) {
        clock->advanceMs(1000);
        // Re-mark an existing section: the map keeps its 10,000 keys.
        const int n = (i++ * 7919) % kMarks;
        const int stage = 1 + (n * 24) / kMarks;
        must(QCoro::waitFor(AccessService::markRead(QStringLiteral("stage_%1").arg(stage, 2, 10, QLatin1Char('0')),
                                                    QStringLiteral("%1.%2").arg(stage).arg(n))));
    }
    state.counters["map_bytes"] = double(ctx->prefs->getString("read_map")->size());
    AppContext::install(nullptr);
}

void BM_MarkRead_10k_AtomicFile(benchmark::State &state) { markReadOn(state, true); }
void BM_MarkRead_10k_MemoryOnly(benchmark::State &state) { markReadOn(state, false); }

// The floor under any mark: one atomic write of a small preferences file
// (temp file, flush to disk, rename).
void BM_PreferencesWrite_Small(benchmark::State &state)
{
    QTemporaryDir dir;
    PreferencesStore prefs(dir.filePath(QStringLiteral("preferences.json")));
    qint64 i = 0;
    for (auto _ : state)
        must(prefs.setInt(QStringLiteral("n"), ++i));
}

// What the home page and the profile page compute on each visit.
void BM_FullStatistics_10k(benchmark::State &state)
{
    auto ctx = contextWithHistory({});
    AppContext::install(ctx);
    for (auto _ : state) {
        const LocalSnapshot snap = QCoro::waitFor(AccessService::localSnapshot());
        const int stage = currentStage(snap.readMap);
        const int streak = readingStreak(snap.readMap, *ctx->clock);
        const QVariantMap week = QCoro::waitFor(AccessService::getWeeklyProgress());
        benchmark::DoNotOptimize(stage);
        benchmark::DoNotOptimize(streak);
        benchmark::DoNotOptimize(week);
    }
    AppContext::install(nullptr);
}

void BM_Decode_10k(benchmark::State &state)
{
    const QByteArray text = history().encode();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadMap::decode(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_Encode_10k(benchmark::State &state)
{
    const ReadMap m = history();
    for (auto _ : state)
        benchmark::DoNotOptimize(m.encode());
}

void BM_Streak_10k(benchmark::State &state)
{
    const ReadMap m = history();
    const TestClock clock(kNow, QTimeZone::systemTimeZone());
    for (auto _ : state)
        benchmark::DoNotOptimize(readingStreak(m, clock));
}

} // namespace

// Wall time ("Time") and the process's CPU time ("CPU"): the atomic write
// mostly waits for the disk.
BENCHMARK(BM_MarkRead_10k_AtomicFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_MarkRead_10k_MemoryOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PreferencesWrite_Small)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullStatistics_10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Streak_10k)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the awaits need an event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
