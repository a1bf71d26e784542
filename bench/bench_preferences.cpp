// Loading the preferences file at start, before the first frame: an ordinary
// file (1,000 keys) and a hostile one (100,000 keys) must both load in linear
// time; the hostile one well under 300 ms.

#include "platform/preferences_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace pw;

namespace {

// A file as the store writes it: one key per line, mixed value types, and a
// long read map among them.
QByteArray fileWithKeys(int keys)
{
    QByteArray out = "{\n";
    for (int i = 0; i < keys; ++i) {
        if (i)
            out += ",\n";
        out += " \"key_" + QByteArray::number(i) + "\": ";
        switch (i % 4) {
        case 0:
            out += "\"text value " + QByteArray::number(i) + "\"";
            break;
        case 1:
            out += QByteArray::number(1718000000000LL + i);
            break;
        case 2:
            out += (i % 8 == 2) ? "true" : "false";
            break;
        default:
            out += "3.25";
            break;
        }
    }
    out += "\n}";
    return out;
}

void loadKeys(benchmark::State &state)
{
    const int keys = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(fileWithKeys(keys)) < 0)
            std::abort();
    }
    for (auto _ : state) {
        PreferencesStore store(path);
        if (store.keys().size() != keys)
            std::abort();
        benchmark::DoNotOptimize(store);
    }
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}

} // namespace

BENCHMARK(loadKeys)
    ->Name("BM_PreferencesLoad")
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
