// JSON from outside at the size the sync allows (32 MB): one nested as deep
// as it goes is refused at once, before anything is built; a flat one of half
// a million entries is parsed within a bounded time and memory. The scan
// that bounds the nesting costs little next to the parse.

#include "platform/bounded_json.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace pw;

namespace {

constexpr qint64 kSyncCap = 32 << 20;

QByteArray deepAnswer()
{
    const qsizetype half = (kSyncCap - 64) / 2;
    return "{\"entries\":[{\"key\":\"settings_x\",\"value\":" + QByteArray(half - 64, '[') +
           QByteArray(half - 64, ']') + "}],\"server_time\":\"x\"}";
}

// About 60 bytes an entry.
QByteArray flatAnswer()
{
    QByteArray out = "{\"entries\":[";
    out.reserve(kSyncCap);
    for (int i = 0; out.size() < kSyncCap - 200; ++i) {
        if (i)
            out += ',';
        out += "{\"key\":\"settings_" + QByteArray::number(i) + "\",\"value\":\"" + QByteArray(24, 'v') + "\"}";
    }
    out += "],\"server_time\":\"x\"}";
    return out;
}

long maxRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void BM_DeepAnswerRefused(benchmark::State &state)
{
    const QByteArray text = deepAnswer();
    for (auto _ : state) {
        const auto r = BoundedJson::parse(text, kSyncCap);
        if (r.ok())
            state.SkipWithError("a deep answer was parsed");
        benchmark::DoNotOptimize(r.ok());
    }
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_DeepAnswerRefused)->Unit(benchmark::kMillisecond);

void BM_FlatAnswerParsed(benchmark::State &state)
{
    const QByteArray text = flatAnswer();
    for (auto _ : state) {
        const auto r = BoundedJson::parse(text, kSyncCap);
        if (!r.ok() || r.value()["entries"].size() < 100000)
            state.SkipWithError("the flat answer was not parsed");
        benchmark::DoNotOptimize(r.ok());
    }
    state.counters["bytes"] = double(text.size());
    state.counters["max_rss_mb"] = double(maxRssMb());
}
BENCHMARK(BM_FlatAnswerParsed)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DepthScan(benchmark::State &state)
{
    const QByteArray text = flatAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(BoundedJson::depth(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_DepthScan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
