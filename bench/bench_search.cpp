// The handbook search: building the index over every text a reader sees (the
// bundled files read and decoded, sections parsed and laid out as cards), and
// queries over it, reported with their 95th percentile. Targets: a build
// under 30 ms, a query under 5 ms at p95.

#include "platform/asset_bundle.h"
#include "search/search_index.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace pw;

namespace {

const AssetBundle &bundle()
{
    static const AssetBundle assets(QStringLiteral(PATHWEND_SOURCE_DIR "/assets"));
    return assets;
}

const SearchIndex &index()
{
    static const SearchIndex built = SearchIndex::build(bundle());
    return built;
}

// What readers type: short Chinese words, remembered phrases, a verse
// reference, Latin in any case, and words the book does not hold.
const QStringList &queries()
{
    static const QStringList list{
        QStringLiteral("的"),
        QStringLiteral("神"),
        QStringLiteral("管家"),
        QStringLiteral("忠心"),
        QStringLiteral("创业"),
        QStringLiteral("合伙人"),
        QStringLiteral("现金流"),
        QStringLiteral("那截管子"),
        QStringLiteral("求你指教我们怎样数算自己的日子"),
        QStringLiteral("诗篇 23"),
        QStringLiteral("PISTOS"),
        QStringLiteral("ｐｉｓｔｏｓ"),
        QStringLiteral("三股合成的绳子"),
        QStringLiteral("把一类客户交给一位同工全权跟进"),
        QStringLiteral("区块链"),
        QStringLiteral("zebra"),
        QStringLiteral("耶和华"),
        QStringLiteral("【解读】"),
        QStringLiteral("驻足"),
        QStringLiteral("祷告"),
    };
    return list;
}

void BM_BuildIndex(benchmark::State &state)
{
    qsizetype chars = 0;
    for (auto _ : state) {
        const SearchIndex built = SearchIndex::build(bundle());
        chars = built.characterCount();
        benchmark::DoNotOptimize(chars);
    }
    state.counters["chars"] = double(chars);
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

// Every query many times over; the counters give the spread of one query.
void BM_QueryPercentiles(benchmark::State &state)
{
    const SearchIndex &idx = index();
    std::vector<qint64> ns;
    for (auto _ : state) {
        for (const QString &q : queries()) {
            QElapsedTimer t;
            t.start();
            const QList<SearchHit> hits = idx.search(q);
            ns.push_back(t.nsecsElapsed());
            benchmark::DoNotOptimize(hits.size());
        }
    }
    std::sort(ns.begin(), ns.end());
    auto at = [&](double p) { return ns.empty() ? 0.0 : double(ns[size_t(p * double(ns.size() - 1))]) / 1e6; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = at(1.0);
}
BENCHMARK(BM_QueryPercentiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
