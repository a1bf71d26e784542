// Throughput of the section parser and of the card data built from its blocks:
// every section of the bundled handbook, a typical section, and a synthetic
// 1 MB section full of markers, testimonies, tables and lamps.

#include "content/card_layout.h"
#include "content/section_parser.h"
#include "content/stage_ids.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace pw;

namespace {

// QString::size() counts UTF-16 units, while throughput is given in UTF-8 bytes: one Chinese
// character is 1 unit but 3 bytes. The conversion builds a whole copy, so the benchmarks call this
// outside their timed loops.
qsizetype utf8Bytes(const QString &s) { return s.toUtf8().size(); }

// A section's text is what the parser takes; the stage id is kept beside it because the card
// builder needs both.
struct Section
{
    QString stageId;
    QString text;
};

// The numbered sections of the bundled handbook, in file order.
const QList<Section> &bundledSections()
{
    // Loaded once, on the first call. The benchmarks make that call before their timed loops, so
    // reading files and decoding JSON is never measured.
    static const QList<Section> sections = [] {
        QList<Section> out;
        const QDir data(QStringLiteral(PATHWEND_SOURCE_DIR "/assets/data"));
        // Sorting by name keeps the order the same whatever order the file system lists the files
        // in.
        for (const QString &name : data.entryList({QStringLiteral("stage_*.json")}, QDir::Files, QDir::Name)) {
            QFile f(data.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // Drops the five characters of ".json": "stage_01.json" gives "stage_01".
            const QString stageId = name.chopped(5);
            // Text that does not decode, or has no "sections" array, becomes an empty array here,
            // so such a file adds nothing to the list.
            const QJsonArray list = QJsonDocument::fromJson(f.readAll()).object().value("sections").toArray();
            for (const QJsonValue &v : list) {
                const QJsonObject s = v.toObject();
                if (isNumberedSectionId(s.value("id").toString()))
                    out.append({stageId, s.value("content").toString()});
            }
        }
        return out;
    }();
    return sections;
}

// The median by length in UTF-16 units, so one very long or very short section does not set the
// result.
const Section &typicalSection()
{
    static const Section median = [] {
        // Sorts a copy, since the shared list has to keep its file order.
        QList<Section> sorted = bundledSections();
        std::sort(sorted.begin(), sorted.end(),
                  [](const Section &a, const Section &b) { return a.text.size() < b.text.size(); });
        // With 10 sections this takes index 5, the sixth shortest. An empty list gives an empty
        // section, because at(0) would be out of range.
        return sorted.isEmpty() ? Section{} : sorted.at(sorted.size() / 2);
    }();
    return median;
}

// About 1 MB of UTF-8: each kind's block once, in rank order, each filled with
// its own markers again (ordinary text after the first), numbered testimonies,
// inline tables and lamps.
const QString &syntheticSection()
{
    const qsizetype target = 1 << 20;
    // perBlock is in UTF-16 units, while the target is in UTF-8 bytes; the two drafts below bridge
    // the difference.
    auto build = [](qsizetype perBlock) {
        const auto &kinds = SectionParser::blockKinds();
        QString out =
            QStringLiteral(u"第1程 · 第1里 · 合成\n📍 基准测试\n（约一兆字节）\n一段开场白，说明这一里路要走向哪里。\n");
        const QString marks = QStringLiteral(u"①②③④⑤⑥⑦⑧⑨⑩");
        for (const BlockKind &kind : kinds) {
            const qsizetype blockStart = out.size();
            out += kind.markers.first() + u'\n';
            int n = 0;
            // The length is checked before each line, so a block ends with the first line that
            // reaches perBlock and may run past it by that line and a table.
            while (out.size() - blockStart < perBlock) {
                const QChar mark = marks.at(n % 10);
                if (kind.icon == u"👣")
                    out += QStringLiteral(u"👣👣过来人") + mark +
                           QStringLiteral(u"：老何说，车间本身就可以是敬拜的地方。\n");
                else if (kind.icon == u"🚶")
                    out += QStringLiteral(u"🚶同是路人") + mark +
                           QStringLiteral(u" : 做跨境电商的晓琳，为选品和定价祷告。\n");
                else if (kind.icon == u"💡")
                    out += QStringLiteral(
                        u"📖 创世记 1:31 “神看着一切所造的都甚好。”【解读】先做工，再检视，再欣赏 λόγος。\n");
                else
                    out += kind.markers.at(n % kind.markers.size()) +
                           QStringLiteral(u"：你心里是否也有属灵与属世的分隔？ בָּרָא 这个动词只用在神身上。\n");
                // A table follows the lines with n = 15, 31, 47 and so on, one for every sixteen
                // lines.
                if (n % 16 == 15)
                    out += QStringLiteral(u"📊TBLSTART\n| 项目 | 说明 |\n| 定价 | 公平 |\n\n| 招聘 | 诚实 |\n📊TBLEND\n");
                ++n;
            }
        }
        return out;
    };
    static const QString text = [&] {
        // Size the blocks from a first draft so that the UTF-8 text reaches 1 MB.
        const QString draft = build(target / 7 / 3);
        // Scales the first size by how far the draft missed. The first size is 49,932 units; if
        // that draft came to 800,000 bytes, the next size is 49,932 * 1,048,576 / 800,000 =
        // 65,446, plus 64 to make up for rounding down.
        QString out = build(qsizetype(double(target / 7 / 3) * target / utf8Bytes(draft)) + 64);
        return out;
    }();
    return text;
}

void BM_ParseAllBundledSections(benchmark::State &state)
{
    const auto &sections = bundledSections();
    qsizetype bytes = 0;
    for (const Section &s : sections)
        bytes += utf8Bytes(s.text);
    for (auto _ : state) {
        for (const Section &s : sections)
            benchmark::DoNotOptimize(SectionParser::_parseAll(s.text));
    }
    state.counters["sections"] = double(sections.size());
    // Rate and invert together give time divided by iterations times sections. The value is in
    // seconds: 300 sections in 6 ms an iteration give 0.00002, or 20 µs each.
    state.counters["per_section_us"] = benchmark::Counter(
        double(sections.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_ParseAllBundledSections)->Unit(benchmark::kMillisecond);

void BM_CardsAllBundledSections(benchmark::State &state)
{
    const auto &sections = bundledSections();
    // Parsed before the loop, so only the card building is timed. Entry i belongs to section i,
    // and the loop below relies on that to pair blocks with their stage id.
    QList<ParsedSection> parsed;
    for (const Section &s : sections)
        parsed.append(SectionParser::_parseAll(s.text));
    for (auto _ : state) {
        for (qsizetype i = 0; i < sections.size(); ++i)
            benchmark::DoNotOptimize(CardLayout::_buildAllSectionCards(parsed.at(i).sections, sections.at(i).stageId));
    }
    state.counters["sections"] = double(sections.size());
}
BENCHMARK(BM_CardsAllBundledSections)->Unit(benchmark::kMillisecond);

void BM_ParseTypicalSection(benchmark::State &state)
{
    const QString &text = typicalSection().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(SectionParser::_parseAll(text));
    state.counters["chars"] = double(text.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * utf8Bytes(text));
}
BENCHMARK(BM_ParseTypicalSection)->Unit(benchmark::kMicrosecond);

void BM_CardsTypicalSection(benchmark::State &state)
{
    const Section &s = typicalSection();
    const ParsedSection parsed = SectionParser::_parseAll(s.text);
    for (auto _ : state)
        benchmark::DoNotOptimize(CardLayout::_buildAllSectionCards(parsed.sections, s.stageId));
}
BENCHMARK(BM_CardsTypicalSection)->Unit(benchmark::kMicrosecond);

void BM_ParseSynthetic1MB(benchmark::State &state)
{
    const QString &text = syntheticSection();
    for (auto _ : state)
        benchmark::DoNotOptimize(SectionParser::_parseAll(text));
    state.counters["utf8_bytes"] = double(utf8Bytes(text));
    // Parses once more after the loop just to count the blocks; this run is not in the measured
    // time.
    state.counters["blocks"] = double(SectionParser::_parseAll(text).sections.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * utf8Bytes(text));
}
BENCHMARK(BM_ParseSynthetic1MB)->Unit(benchmark::kMillisecond);

void BM_CardsSynthetic1MB(benchmark::State &state)
{
    // The synthetic text comes from no stage file, so the card builder is given a fixed stage id
    // below.
    const ParsedSection parsed = SectionParser::_parseAll(syntheticSection());
    for (auto _ : state)
        benchmark::DoNotOptimize(CardLayout::_buildAllSectionCards(parsed.sections, QStringLiteral("stage_01")));
}
BENCHMARK(BM_CardsSynthetic1MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
