/*
 * Builds one flat, folded copy of the handbook's text and finds substrings in it. build() walks
 * the preface, the stages and the conclusion; a page becomes a target, and its texts become fields
 * that point to the target and to their start in m_folded. search() scans that single string, maps
 * a match back to its field and cuts the snippet from the text as written. The mapping holds
 * because folding keeps lengths equal, fields lie in order of their start and U+0000 ends each
 * one.
 */
#include "search_index.h"

#include "content/asset_paths.h"
#include "content/card_layout.h"
#include "content/content_service.h"
#include "content/section_parser.h"
#include "content/stage_ids.h"
#include "platform/app_context.h"
#include "platform/logging.h"

#include <QElapsedTimer>
#include <algorithm>
#include <exception>
#include <memory>

namespace pw {

namespace {

// A failed read and a failed decode both end as an empty object; the preface and the conclusion
// are then left out of the index.
QJsonObject readRecord(const AssetBundle &assets, const QString &path)
{
    const Result<QByteArray> bytes = assets.read(path);
    if (!bytes)
        return {};
    Result<QJsonObject> decoded = ContentService::decodeObject(bytes.value());
    return decoded ? std::move(decoded).value() : QJsonObject{};
}

// A stopover is known by its id alone, in one of three spellings. build() lets such ids past the
// test for numbered sections.
bool isStopover(const QString &id)
{
    return id.contains(QStringLiteral("驻足")) || id.endsWith(QLatin1String("_zhu")) || id == QLatin1String("zhu");
}

// Must return exactly one code unit for one, since every offset in the index rests on that.
// Full-width Ａ (0xFF21) less 0xFEE0 is 0x41, which the ASCII branch then lowers to 0x61, the plain
// a.
char16_t foldUnit(char16_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E) // full-width ASCII forms
        c = char16_t(c - 0xFEE0);
    else if (c == 0x3000)
        return u' ';
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    // Half a pair is no character by itself and passes unchanged, so letters outside the basic
    // plane match only in the case they are written in.
    if (QChar::isSurrogate(c))
        return c;
    return QChar::toCaseFolded(c);
}

// Moves a cut off the second half of a surrogate pair.
qsizetype alignStart(const QString &s, qsizetype i)
{
    // A low surrogate at i means the cut would split a pair; stepping back widens the stretch to
    // take in the whole character.
    return (i > 0 && i < s.size() && s.at(i).isLowSurrogate()) ? i - 1 : i;
}
// The counterpart for the end of a stretch, which moves one unit on for the same reason. A cut at
// 0 or at the text's length stays where it is.
qsizetype alignEnd(const QString &s, qsizetype i)
{
    return (i > 0 && i < s.size() && s.at(i).isLowSurrogate()) ? i + 1 : i;
}

} // namespace

QString SearchIndex::fold(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        d[i] = foldUnit(text.at(i).unicode());
    return out;
}

void SearchIndex::addField(int target, int card, int piece, bool pieceOffsets, bool title, const QString &cardTitle,
                           const QString &text)
{
    // Blank texts get no field, so callers may pass missing titles, subtitles or cells without
    // testing them.
    if (SectionParser::trimmed(text).isEmpty())
        return;
    QString folded = fold(text);
    folded.replace(QChar(0), QChar(u' ')); // the separator never occurs inside a text
    // The start is the length of m_folded before the append, so the field has to be recorded
    // first. After a first text of 5 units and its separator, the next field starts at 6.
    m_fields.append({target, card, piece, pieceOffsets, title, cardTitle, text, m_folded.size()});
    m_folded += folded;
    m_folded += QChar(0);
}

SearchIndex SearchIndex::build(const AssetBundle &assets)
{
    SearchIndex index;
    index.m_folded.reserve(300'000);

    // The preface: its text and every section with a text, as the page shows them.
    const QJsonObject prefaceFile = readRecord(assets, AssetPaths::preface());
    if (!prefaceFile.isEmpty()) {
        const BookEnd preface = BookEnd::fromJson(prefaceFile);
        // Fields refer to a target by its index, which stays valid while the list grows.
        const int t = int(index.m_targets.size());
        index.m_targets.append({SearchHit::Place::Preface, {}, 0, {}, {}, preface.title.text(QStringLiteral("前言"))});
        index.addField(t, -1, -1, false, true, {}, index.m_targets.last().sectionTitle);
        index.addField(t, -1, -1, false, false, {}, preface.content.text());
        for (const BookEndSection &s : preface.sections) {
            const QString content = s.content.text();
            if (content.isEmpty())
                continue;
            const QString title = s.title.text();
            // Headings inside the preface count as plain text; the title flag is kept for the
            // page's own title, which search() puts first.
            index.addField(t, -1, -1, false, false, title, title);
            index.addField(t, -1, -1, false, false, title, content);
        }
    }

    const TableOfContents toc = TableOfContents::fromJson(readRecord(assets, AssetPaths::index()));
    int position = 0;
    for (const TocEntry &entry : toc.stages) {
        ++position;
        const QString stageId = entry.stageId(position - 1);
        // An entry without a usable number takes its one-based position, while stageId above is
        // given the zero-based one.
        const int number = int(entry.number.integer(true).value_or(position));
        const QString stageTitle = entry.title.text();
        const StageFile stage = StageFile::fromJson(readRecord(assets, stageFilePath(stageId)));
        for (const SectionRecord &rec : stage.sections) {
            const QString id = rec.id.shown();
            const QString content = rec.content.text();
            const bool stopover = isStopover(id);
            // Tested before the target is appended, so a skipped record leaves nothing behind.
            if (content.isEmpty() || (!stopover && !isNumberedSectionId(id)))
                continue;
            const QString title = rec.title.text();
            const int t = int(index.m_targets.size());
            index.m_targets.append({stopover ? SearchHit::Place::Stopover : SearchHit::Place::Section, stageId, number,
                                    stageTitle, id, title});
            index.addField(t, -1, -1, false, true, {}, title);
            // Subtitle and location share one field and so give at most one hit between them. With
            // neither present the joined text is empty and addField drops it.
            QStringList headingRest;
            if (const QString sub = rec.subtitle.text(); !sub.isEmpty())
                headingRest << QStringLiteral("（") + sub + QStringLiteral("）");
            if (const QString loc = rec.location.text(); !loc.isEmpty())
                headingRest << loc;
            index.addField(t, -1, -1, false, false, {}, headingRest.join(QLatin1Char('\n')));

            // Turns the pieces of one card into fields of the current target. The piece's index
            // goes with each field, so a hit can be led back to its place on the screen.
            auto addPieces = [&](int card, const QString &cardTitle, const QList<CardPiece> &pieces) {
                for (int p = 0; p < pieces.size(); ++p) {
                    const CardPiece &piece = pieces.at(p);
                    switch (piece.kind) {
                    // Here the field holds the piece's whole text, so an offset in the field is
                    // also one in the piece. Cells and lamps are parts of a piece and pass false.
                    case CardPiece::Kind::Text:
                        index.addField(t, card, p, true, false, cardTitle, piece.text.text);
                        break;
                    case CardPiece::Kind::Table:
                        // Each cell is a field of its own: a match cannot run from one cell into
                        // the next, and one table may give several hits.
                        for (const QStringList &row : piece.rows)
                            for (const QString &cell : row)
                                index.addField(t, card, p, false, false, cardTitle, cell);
                        break;
                    case CardPiece::Kind::Lamps:
                        for (const LampItem &lamp : piece.lamps) {
                            if (lamp.kind == LampItem::Kind::Verse) {
                                index.addField(t, card, p, false, false, cardTitle, lamp.reference);
                                index.addField(t, card, p, false, false, cardTitle, lamp.verse);
                                index.addField(t, card, p, false, false, cardTitle, lamp.interpretation);
                            } else {
                                index.addField(t, card, p, false, false, cardTitle, lamp.view().text.text);
                            }
                        }
                        break;
                    }
                }
            };

            if (stopover) {
                // There are no cards here: card -1 with a real piece index means a place in the
                // stopover's body.
                addPieces(-1, {}, CardLayout::_buildStopoverContent(content));
                continue;
            }
            // A section that throws is logged and passed over. Its title and heading were indexed
            // before this point and can still be found.
            try {
                const ParsedSection parsed = SectionParser::_parseAll(content);
                if (parsed.sections.isEmpty()) {
                    // Shown whole as the raw card.
                    if (!parsed.body.isEmpty())
                        index.addField(t, -1, -1, false, false, {}, content);
                    continue;
                }
                const QList<SectionCard> cards = CardLayout::_buildAllSectionCards(parsed.sections, stageId);
                for (int c = 0; c < cards.size(); ++c)
                    addPieces(c, cards.at(c).title, cards.at(c).pieces);
            } catch (const std::exception &e) {
                qCDebug(lcContent).noquote() << "Search index: section" << stageId << id << "not parsed:" << e.what();
            }
        }
    }

    // The conclusion: its text and the closing letter, as the page shows them.
    const QJsonObject conclusionFile = readRecord(assets, AssetPaths::conclusion());
    if (!conclusionFile.isEmpty()) {
        const BookEnd conclusion = BookEnd::fromJson(conclusionFile);
        const int t = int(index.m_targets.size());
        index.m_targets.append(
            {SearchHit::Place::Conclusion, {}, 0, {}, {}, conclusion.title.text(QStringLiteral("全书结语"))});
        index.addField(t, -1, -1, false, true, {}, index.m_targets.last().sectionTitle);
        index.addField(t, -1, -1, false, false, {}, conclusion.subtitle.text());
        index.addField(t, -1, -1, false, false, {}, conclusion.content.text());
        for (const BookEndSection &s : conclusion.sections) {
            if (s.id.text() == QStringLiteral("结语"))
                index.addField(t, -1, -1, false, false, {}, s.content.text());
        }
    }
    // Returns what the reserve and later growth left unused; the text does not change after this.
    index.m_folded.squeeze();
    return index;
}

const SearchIndex &SearchIndex::shared()
{
    // A function-local static is built once even if several threads arrive together; the others
    // wait. The first call pays for the whole build and needs the current context's assets in
    // place.
    static const std::unique_ptr<SearchIndex> index = [] {
        QElapsedTimer timer;
        timer.start();
        auto built = std::make_unique<SearchIndex>(build(*AppContext::current().assets));
        qCDebug(lcContent).noquote() << "Search index:" << built->textCount() << "texts," << built->characterCount()
                                     << "characters in" << timer.elapsed() << "ms";
        return built;
    }();
    return *index;
}

QList<SearchHit> SearchIndex::search(QStringView query, int limit) const
{
    QList<SearchHit> titleHits, textHits;
    const QString needle = fold(SectionParser::trimmed(query));
    // A U+0000 in the query could match a separator and so span two fields.
    if (needle.isEmpty() || needle.contains(QChar(0)) || limit <= 0)
        return {};
    qsizetype from = 0;
    // Moves only forward, as the scan does, so finding the fields for all matches takes a single
    // pass over the list.
    qsizetype field = 0;
    // The whole text is scanned so that a title hit late in the book still
    // comes first; hits beyond the limit are not built.
    for (;;) {
        const qsizetype at = m_folded.indexOf(needle, from);
        if (at < 0)
            break;
        // The field holding `at`: fields are in order of their start.
        while (field + 1 < m_fields.size() && m_fields.at(field + 1).start <= at)
            ++field;
        const Field &f = m_fields.at(field);
        const Target &t = m_targets.at(f.target);
        // Folding keeps lengths, so the distance from the field's start is also the position in
        // the text as written.
        const qsizetype offset = at - f.start;
        // One hit per text: go on after this field.
        from = f.start + f.text.size() + 1;
        // Titles are exempt from this stop, and from has already moved on, so the scan still ends.
        if (!f.title && textHits.size() >= limit)
            continue;
        SearchHit hit;
        hit.place = t.place;
        hit.stageId = t.stageId;
        hit.stageNumber = t.stageNumber;
        hit.stageTitle = t.stageTitle;
        hit.sectionId = t.sectionId;
        hit.sectionTitle = t.sectionTitle;
        hit.card = f.card;
        hit.cardTitle = f.cardTitle;
        hit.piece = f.piece;
        hit.offset = f.pieceOffsets ? offset : -1;
        hit.length = needle.size();
        hit.matched = f.text.mid(offset, needle.size());
        hit.inTitle = f.title;

        // Takes 16 units before the hit and 40 after it. For a two-unit query at offset 50 of a
        // long text the stretch runs from 34 to 92, and snippetStart is 16, or 17 once the
        // ellipsis stands in front.
        const qsizetype start = alignStart(f.text, std::max<qsizetype>(0, offset - 16));
        const qsizetype end = alignEnd(f.text, std::min(f.text.size(), offset + needle.size() + 40));
        QString snippet = f.text.mid(start, end - start);
        // One unit is swapped for one, so the hit's position in the snippet holds.
        for (QChar &c : snippet)
            if (c == u'\n' || c == u'\r' || c == u'\t')
                c = u' ';
        hit.snippetStart = offset - start;
        if (start > 0) {
            snippet.prepend(QChar(0x2026));
            ++hit.snippetStart;
        }
        if (end < f.text.size())
            snippet.append(QChar(0x2026));
        hit.snippet = std::move(snippet);
        hit.snippetLength = needle.size();
        (f.title ? titleHits : textHits).append(std::move(hit));
    }
    // Both lists are in reading order, and joining them puts titles first. The cut therefore falls
    // on texts before titles: with a limit of 200, 3 title hits and 200 text hits leave 197 texts.
    QList<SearchHit> all = titleHits + textHits;
    if (all.size() > limit)
        all.resize(limit);
    return all;
}

} // namespace pw
