/*
 * Runs a series of checks over the handbook's assets and returns what they find as a list of
 * problems; separately, it turns one parsed section into JSON text. checkHandbook makes a Checker,
 * whose checks add to one shared list instead of stopping at the first problem. The table of
 * contents has to come first: its check opens the stage files it names and gathers the stage ids
 * that the summary check later looks for. The lamp check reads stage files through its own store,
 * so a lamp may name a stage the table of contents does not list.
 */
#include "content_tool.h"

#include "asset_paths.h"
#include "card_layout.h"
#include "content_record.h"
#include "content_service.h"
#include "platform/asset_bundle.h"
#include "stage_ids.h"

#include <QSet>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace pw {

namespace {

// These paths are filled by function calls during static initialisation, so the AssetPaths
// functions must not rely on globals of another source file that may not be constructed yet.
const QString kIndex = AssetPaths::index();
const QString kPreface = AssetPaths::preface();
const QString kConclusion = AssetPaths::conclusion();
const QString kStagesIndex = AssetPaths::stagesIndex();
const QString kLampsIndex = AssetPaths::lampsIndex();
const QStringList kImages = AssetPaths::images();

// nlohmann::json expects its strings as UTF-8 and throws from dump() on invalid bytes, so text
// must go through toUtf8 and not a local 8-bit encoding.
std::string utf8(const QString &s) { return s.toUtf8().toStdString(); }

// Covers both ways a value can be absent: a key the map lacks gives an invalid variant, a JSON
// null gives a valid variant that is null.
bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }
bool isText(const QVariant &v) { return v.typeId() == QMetaType::QString; }
// Goes by the type the JSON conversion chose, not by the value: 3 arrives as a LongLong and
// passes, 2.5 arrives as a double and the text "3" as a string, and both fail.
bool isInteger(const QVariant &v) { return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int; }

class Checker
{
  public:
    // Keeps a reference only, so the bundle must outlive the Checker.
    explicit Checker(const AssetBundle &assets) : m_assets(assets) {}

    // Meant to be called once per Checker: the problem list and the stage ids are not cleared, so
    // a second run would repeat the first one's problems and report the stage ids as duplicates.
    QList<HandbookProblem> run()
    {
        checkIndex();
        checkFramingFile(kPreface);
        checkFramingFile(kConclusion);
        checkStagesIndex();
        checkLamps();
        for (const QString &image : kImages)
            checkImage(image);
        return m_problems;
    }

  private:
    // What the lamp check needs from a stage file. `loaded` tells a file that could not be read or
    // decoded from one that merely has no sections, since `contents` is empty in both cases.
    struct Stage
    {
        QString file;
        QMap<QString, QString> contents; // section id -> content
        bool loaded = false;
    };

    void report(const QString &file, const QString &section, const QString &message)
    {
        m_problems.append({file, section, message});
    }

    // Reports the failure itself, under the file's path, so a caller that gets nullopt just
    // returns and adds no second problem.
    std::optional<QVariantMap> load(const QString &path)
    {
        const auto bytes = m_assets.read(path);
        if (!bytes) {
            report(path, {}, bytes.error());
            return std::nullopt;
        }
        auto record = ContentService::decodeObject(bytes.value());
        if (!record) {
            report(path, {}, record.error());
            return std::nullopt;
        }
        // The checks read the file's own shape, before any record is typed.
        return record.value().toVariantMap();
    }

    // Keys that must hold text when present.
    void expectText(const QString &file, const QString &section, const QString &where, const QVariantMap &record,
                    const QStringList &keys)
    {
        for (const QString &key : keys) {
            const QVariant v = record.value(key);
            // The two-argument arg() fills both places in one pass, so a "%1" inside `where`,
            // which can carry a key from the file, is not expanded again.
            if (!isNull(v) && !isText(v))
                report(file, section, QStringLiteral("%1\"%2\" is not a text").arg(where, key));
        }
    }

    // An empty list and nullopt mean different things: missing or null gives an empty list, which
    // the caller may accept or report, while nullopt means a wrong type that has been reported
    // already.
    std::optional<QVariantList> expectList(const QString &file, const QVariantMap &record, const QString &key)
    {
        const QVariant v = record.value(key);
        if (isNull(v))
            return QVariantList{};
        if (v.typeId() != QMetaType::QVariantList) {
            report(file, {}, QStringLiteral("\"%1\" is not a list").arg(key));
            return std::nullopt;
        }
        return v.toList();
    }

    void checkIndex()
    {
        const auto index = load(kIndex);
        if (!index)
            return;
        expectText(kIndex, {}, {}, *index, {"title", "subtitle", "version"});
        const auto stages = expectList(kIndex, *index, QStringLiteral("stages"));
        if (!stages)
            return;
        if (stages->isEmpty())
            report(kIndex, {}, QStringLiteral("no stages"));
        // Positions come from the loop index, so an entry that is skipped for its shape still
        // counts and the positional ids of later entries do not shift.
        for (qsizetype i = 0; i < stages->size(); ++i) {
            const QString where = QStringLiteral("stage entry %1: ").arg(i + 1);
            if (stages->at(i).typeId() != QMetaType::QVariantMap) {
                report(kIndex, {}, where + QStringLiteral("is not an object"));
                continue;
            }
            const QVariantMap entry = stages->at(i).toMap();
            expectText(kIndex, {}, where, entry,
                       {"id", "title", "subtitle", "stage_persp", "intro", "guide", "privacy_notes"});
            const QVariant number = entry.value(QStringLiteral("number"));
            if (!isNull(number) && !isText(number) && !isInteger(number))
                report(kIndex, {}, where + QStringLiteral("\"number\" is neither a text nor an integer"));
            const QVariant count = entry.value(QStringLiteral("section_count"));
            if (!isNull(count) && !recordInt(entry, QStringLiteral("section_count"), true))
                report(kIndex, {}, where + QStringLiteral("\"section_count\" is not an integer"));
            // Must give the same id as TocEntry::stageId. Positional ids count from 1, so the
            // first entry (i = 0) without a text id becomes positionalStageId(1). An "id" of
            // another type is reported above and falls back in the same way.
            const QString id = isText(entry.value(QStringLiteral("id"))) ? entry.value(QStringLiteral("id")).toString()
                                                                         : positionalStageId(int(i + 1));
            if (m_stageIds.contains(id))
                report(kIndex, {}, where + QStringLiteral("stage id \"%1\" appears twice").arg(id));
            m_stageIds.append(id);
            checkStage(id);
        }
    }

    // Reads a stage file on first use and keeps the outcome, even a failed one, so many lamps of
    // one stage cost a single read. It reports nothing; the caller looks at `loaded`. The key is
    // the file path, so ids that lead to the same path share an entry.
    Stage &stage(const QString &stageId)
    {
        const QString file = stageFilePath(stageId);
        auto it = m_stages.find(file);
        if (it != m_stages.end())
            return *it;
        Stage s;
        s.file = file;
        if (const auto bytes = m_assets.read(file)) {
            if (const auto record = ContentService::decodeObject(bytes.value())) {
                s.loaded = true;
                for (const QVariant &v : recordList(record.value().toVariantMap(), QStringLiteral("sections"))) {
                    const QVariantMap section = v.toMap();
                    // insert() replaces, so when two sections share an id the later content is the
                    // one kept. No position is passed as a fallback id here, unlike in checkStage.
                    s.contents.insert(recordText(section, QStringLiteral("id")),
                                      recordText(section, QStringLiteral("content")));
                }
            }
        }
        return *m_stages.insert(file, s);
    }

    void checkStage(const QString &stageId)
    {
        const QString file = stageFilePath(stageId);
        const auto record = load(file);
        if (!record)
            return;
        const auto sections = expectList(file, *record, QStringLiteral("sections"));
        if (!sections)
            return;
        if (sections->isEmpty())
            report(file, {}, QStringLiteral("no sections"));
        QSet<QString> seen;
        for (qsizetype i = 0; i < sections->size(); ++i) {
            if (sections->at(i).typeId() != QMetaType::QVariantMap) {
                report(file, {}, QStringLiteral("section %1 is not an object").arg(i + 1));
                continue;
            }
            const QVariantMap section = sections->at(i).toMap();
            // A section without a usable id goes by its position counted from 1, so the third one
            // is "3" in the reports. The same id then feeds the duplicate test and the test for
            // numbered sections.
            const QString id = recordText(section, QStringLiteral("id"), QString::number(i + 1));
            expectText(file, id, {}, section, {"id", "title", "subtitle", "location", "content"});
            if (seen.contains(id))
                report(file, id, QStringLiteral("section id appears twice"));
            seen.insert(id);
            const QString content = recordText(section, QStringLiteral("content"));
            if (content.isEmpty()) {
                report(file, id, QStringLiteral("no content"));
                continue;
            }
            // Only numbered sections have to yield cards; other sections may be plain text. Asking
            // the parser itself keeps this check in step with what the parser accepts.
            if (isNumberedSectionId(id) && SectionParser::_parseAll(content).sections.isEmpty())
                report(file, id, QStringLiteral("no blocks: none of the block headings yields a card"));
            checkTables(file, id, content);
        }
    }

    // Compares the markers in the raw text with the spans findTables accepted: a start marker
    // where no span begins, or an end marker outside the spans, is a problem. The spans must be
    // sorted by start for the binary search in `inTable`.
    void checkTables(const QString &file, const QString &section, const QString &content)
    {
        const QString start = QStringLiteral(u"📊TBLSTART");
        const QString end = QStringLiteral(u"📊TBLEND");
        const QList<TableSpan> tables = CardLayout::findTables(content); // in text order
        auto inTable = [&tables](qsizetype pos) {
            // The last table starting at or before pos is the only one that can hold it.
            auto it = std::upper_bound(tables.cbegin(), tables.cend(), pos,
                                       [](qsizetype p, const TableSpan &t) { return p < t.start; });
            // The end is exclusive. With spans 10-40 and 60-90, position 50 finds the first span
            // and fails as 50 is not below 40; position 5 stops at the cbegin() test, which keeps
            // std::prev from stepping before the list.
            return it != tables.cbegin() && pos < std::prev(it)->end;
        };
        QSet<qsizetype> tableStarts;
        for (const TableSpan &t : tables)
            tableStarts.insert(t.start);
        // Lines are counted once: a problem's line is a search among the line starts.
        QList<qsizetype> lineStarts{0};
        for (qsizetype i = content.indexOf(u'\n'); i >= 0; i = content.indexOf(u'\n', i + 1))
            lineStarts.append(i + 1);
        auto lineOf = [&lineStarts](qsizetype pos) {
            return qsizetype(std::upper_bound(lineStarts.cbegin(), lineStarts.cend(), pos) - lineStarts.cbegin());
        };
        for (qsizetype pos = content.indexOf(start); pos >= 0; pos = content.indexOf(start, pos + 1)) {
            if (!tableStarts.contains(pos))
                report(file, section,
                       QStringLiteral(u"line %1: 📊TBLSTART without a matching 📊TBLEND line (shown as text)")
                           .arg(lineOf(pos)));
        }
        for (qsizetype pos = content.indexOf(end); pos >= 0; pos = content.indexOf(end, pos + 1)) {
            if (!inTable(pos))
                report(file, section,
                       QStringLiteral(u"line %1: 📊TBLEND without a 📊TBLSTART line before it").arg(lineOf(pos)));
        }
        for (const TableSpan &t : tables) {
            const QList<QStringList> rows = CardLayout::sectionTableRows(t.body);
            if (rows.isEmpty()) {
                report(file, section, QStringLiteral("line %1: table without rows").arg(lineOf(t.start)));
                continue;
            }
            const qsizetype columns = rows.first().size();
            // The first row is the header and sets the width; shorter rows pass. The header counts
            // as row 1, so four cells at r = 2 under three columns read "table row 3 has 4 cells,
            // the header 3". The line given is that of the table's start.
            for (qsizetype r = 1; r < rows.size(); ++r) {
                if (rows.at(r).size() > columns)
                    report(file, section,
                           QStringLiteral(
                               "line %1: table row %2 has %3 cells, the header %4; the extra cells are not shown")
                               .arg(lineOf(t.start))
                               .arg(r + 1)
                               .arg(rows.at(r).size())
                               .arg(columns));
            }
        }
    }

    // Serves the preface and the conclusion, which share one shape. An empty or missing "sections"
    // is accepted here, unlike in a stage file.
    void checkFramingFile(const QString &file)
    {
        const auto record = load(file);
        if (!record)
            return;
        expectText(file, {}, {}, *record, {"title", "subtitle", "content"});
        const auto sections = expectList(file, *record, QStringLiteral("sections"));
        if (!sections)
            return;
        for (qsizetype i = 0; i < sections->size(); ++i) {
            if (sections->at(i).typeId() != QMetaType::QVariantMap) {
                report(file, {}, QStringLiteral("section %1 is not an object").arg(i + 1));
                continue;
            }
            const QVariantMap section = sections->at(i).toMap();
            expectText(file, recordText(section, QStringLiteral("id"), QString::number(i + 1)), {}, section,
                       {"id", "title", "content"});
        }
    }

    // Here "stages" is an object keyed by stage id, not a list. When it has the wrong type the
    // check ends at once, which avoids a "no summary" problem for each stage on top.
    void checkStagesIndex()
    {
        const auto record = load(kStagesIndex);
        if (!record)
            return;
        const QVariant all = record->value(QStringLiteral("stages"));
        QVariantMap stages;
        if (!isNull(all)) {
            if (all.typeId() != QMetaType::QVariantMap) {
                report(kStagesIndex, {}, QStringLiteral("\"stages\" is not an object"));
                return;
            }
            stages = all.toMap();
        }
        for (auto it = stages.constBegin(); it != stages.constEnd(); ++it) {
            if (isNull(it.value()))
                continue;
            if (it.value().typeId() != QMetaType::QVariantMap) {
                report(kStagesIndex, {}, QStringLiteral("summary \"%1\" is not an object").arg(it.key()));
                continue;
            }
            expectText(kStagesIndex, {}, QStringLiteral("summary \"%1\": ").arg(it.key()), it.value().toMap(),
                       {"theme", "title"});
        }
        // A null summary still counts as present, because contains() looks at the key alone. The
        // comparison runs one way: a summary for a stage outside the table of contents is not
        // reported.
        for (const QString &id : std::as_const(m_stageIds)) {
            if (!stages.contains(id))
                report(kStagesIndex, {}, QStringLiteral("no summary for \"%1\"").arg(id));
        }
    }

    void checkLamps()
    {
        const auto record = load(kLampsIndex);
        if (!record)
            return;
        const auto lamps = expectList(kLampsIndex, *record, QStringLiteral("lamps"));
        if (!lamps)
            return;
        for (qsizetype i = 0; i < lamps->size(); ++i) {
            const QString where = QStringLiteral("lamp %1: ").arg(i + 1);
            if (lamps->at(i).typeId() != QMetaType::QVariantMap) {
                report(kLampsIndex, {}, where + QStringLiteral("is not an object"));
                continue;
            }
            const QVariantMap lamp = lamps->at(i).toMap();
            expectText(kLampsIndex, {}, where, lamp, {"stage", "section", "ref", "text", "interp"});
            const QString stageId = recordText(lamp, QStringLiteral("stage"));
            const QString sectionId = recordText(lamp, QStringLiteral("section"));
            const QString verse = recordText(lamp, QStringLiteral("text"));
            // The reference points into m_stages and is used only within this pass of the loop,
            // before the next call can insert another stage.
            const Stage &s = stage(stageId);
            if (!s.loaded) {
                report(kLampsIndex, sectionId,
                       where + QStringLiteral("stage \"%1\" has no readable stage file").arg(stageId));
                continue;
            }
            const auto it = s.contents.constFind(sectionId);
            if (it == s.contents.constEnd()) {
                report(kLampsIndex, sectionId,
                       where + QStringLiteral("no section \"%1\" in %2").arg(sectionId, s.file));
                continue;
            }
            // The empty case has to come first, since contains() is true for an empty string and
            // the lamp would pass. The match is exact, so a difference in case, spacing or
            // punctuation counts as a missing verse.
            if (verse.isEmpty())
                report(kLampsIndex, sectionId, where + QStringLiteral("no verse text"));
            else if (!it->contains(verse))
                report(kLampsIndex, sectionId, where + QStringLiteral("the verse is not in the section's text"));
        }
    }

    void checkImage(const QString &path)
    {
        const auto bytes = m_assets.read(path);
        // Only the eight-byte PNG signature is compared; the image data after it is not decoded.
        if (!bytes)
            report(path, {}, bytes.error());
        else if (!bytes.value().startsWith("\x89PNG\r\n\x1a\n"))
            report(path, {}, QStringLiteral("is not a PNG image"));
    }

    const AssetBundle &m_assets;
    QList<HandbookProblem> m_problems;
    // Ids in table-of-contents order, positional ones included.
    QStringList m_stageIds;
    QMap<QString, Stage> m_stages;
};

} // namespace

// ordered_json writes keys in the order they are assigned, where plain json would sort them, so
// the order of the assignments below is the order in the output.
QByteArray parsedSectionJson(const ParsedSection &parsed)
{
    // Made as an array explicitly: a default value is null, so a section without blocks would
    // print null instead of [].
    nlohmann::ordered_json sections = nlohmann::ordered_json::array();
    for (const SectionBlock &b : parsed.sections) {
        nlohmann::ordered_json block;
        block["icon"] = utf8(b.icon);
        block["title"] = utf8(b.title);
        block["content"] = utf8(b.content);
        // Pads to eight digits so that leading zeros survive: 0x00A1B2 becomes "a1b2", then
        // "0000a1b2", then "0x0000A1B2". toUpper applies to the digits alone, which keeps the "x"
        // small.
        block["color"] = utf8(QStringLiteral("0x") + QString::number(b.color, 16).rightJustified(8, u'0').toUpper());
        sections.push_back(std::move(block));
    }
    nlohmann::ordered_json out;
    out["body"] = utf8(parsed.body);
    out["sections"] = std::move(sections);
    return QByteArray::fromStdString(out.dump(2));
}

QString HandbookProblem::line() const
{
    return sectionId.isEmpty() ? file + QStringLiteral(": ") + message
                               : file + QStringLiteral(": ") + sectionId + QStringLiteral(": ") + message;
}

QList<HandbookProblem> checkHandbook(const AssetBundle &assets) { return Checker(assets).run(); }

} // namespace pw
