/*
 * Turns parsed section blocks into plain card data and draws nothing itself. _buildAllSectionCards
 * makes the cards block by block; a card's content is cut at the table markers by findTables, the
 * stretches between tables become styled text, or lamp items on a 💡 card, and the table bodies
 * become grids of equal row length. Styled text is first split into script runs, and the escaped
 * rich text is then built from those runs. The stopover body takes a similar route with its own
 * spacing and row rules. The CardLayout functions are static and keep no results between calls.
 */
#include "card_layout.h"

#include "stage_ids.h"

#include <QRegularExpression>
#include <array>
#include <exception>

namespace pw {

namespace {

const QString kTimesNewRoman = QStringLiteral("Times New Roman");
const QString kPrefixBook = QStringLiteral(u"📖 ");

// Twenty names over twenty-four stages; index = stage number - 1.
const std::array<const char16_t *, 24> kPerspectives = {
    u"创造主", u"保惠师", u"管家",   u"牧人",   u"建造者", u"守望者", u"同行者", u"受托者",
    u"管家",   u"治理者", u"代求者", u"见证者", u"工作者", u"同行者", u"供应者", u"受托者",
    u"预备者", u"受苦者", u"安息者", u"探索者", u"传承者", u"转型者", u"工人",   u"同行者",
};

QString trim(QStringView s) { return SectionParser::trimmed(s); }

// Judges single UTF-16 units. Surrogates (0xD800 to 0xDFFF) lie outside these ranges and count as
// Other, so a run border never falls inside a surrogate pair.
Script scriptOf(char16_t u)
{
    if (u >= 0x0590 && u <= 0x05FF)
        return Script::Hebrew;
    if ((u >= 0x0370 && u <= 0x03FF) || (u >= 0x1F00 && u <= 0x1FFF))
        return Script::Greek;
    return Script::Other;
}

// Outer bars are not stripped: "|a|" gives three cells, the first and last empty. For the three
// lines "a|b", "" and "|", dropBlank leaves only [a, b]; without it the empty line stays as a row
// of one empty cell and "|" as a row of two.
QList<QStringList> splitRows(const QString &body, bool dropBlank)
{
    QList<QStringList> rows;
    for (QStringView line : QStringView(body).split(u'\n')) {
        if (dropBlank && trim(line).isEmpty())
            continue;
        QStringList cells;
        bool anyCell = false;
        for (QStringView cell : line.split(u'|')) {
            cells.append(trim(cell));
            anyCell = anyCell || !cells.constLast().isEmpty();
        }
        // A line such as " | " is not blank as a whole, so it passes the first test; its cells are
        // all blank and it is dropped here.
        if (dropBlank && !anyCell)
            continue;
        rows.append(cells);
    }
    return rows;
}

// Pieces of a section card, added as `addText` and the table step describe.
class CardBuilder
{
  public:
    explicit CardBuilder(bool lamps) : m_lamps(lamps) {}

    void addText(QStringView raw)
    {
        const QString text = trim(raw);
        if (text.isEmpty())
            return;
        CardPiece piece;
        // The first text of a card gets 8 above it and later text 12; a table gets 12 even when it
        // comes first.
        piece.gapAbove = m_pieces.isEmpty() ? 8 : 12;
        if (m_lamps) {
            piece.kind = CardPiece::Kind::Lamps;
            piece.lamps = CardLayout::_buildLampContent(text);
        } else {
            piece.kind = CardPiece::Kind::Text;
            piece.text = CardLayout::_buildStyledText(text, TextStyleId::CardText);
        }
        m_pieces.append(std::move(piece));
    }

    void addTable(const QList<QStringList> &rows)
    {
        auto table = CardLayout::_buildTableGrid(rows);
        if (!table)
            return;
        CardPiece piece;
        piece.kind = CardPiece::Kind::Table;
        piece.gapAbove = 12;
        piece.rows = std::move(*table);
        m_pieces.append(std::move(piece));
    }

    // Moves the pieces out, so the builder is finished after this call.
    QList<CardPiece> take() { return std::move(m_pieces); }

  private:
    bool m_lamps;
    QList<CardPiece> m_pieces;
};

// Appends `text` to `out` with every markup character escaped and line breaks
// as <br/> (CR LF is one break).
void appendEscaped(QString &out, QStringView text)
{
    qsizetype plain = 0; // start of the characters not yet copied
    // Copies the pending plain characters, adds the replacement and moves `plain` past the `skip`
    // characters replaced. For "a<b" the call at index 1 writes "a" and "&lt;" and sets `plain` to
    // 2; the final append then writes "b".
    auto put = [&](qsizetype i, QLatin1String entity, qsizetype skip) {
        out += text.mid(plain, i - plain);
        out += entity;
        plain = i + skip;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text.at(i).unicode()) {
        case u'&':
            put(i, QLatin1String("&amp;"), 1);
            break;
        case u'<':
            put(i, QLatin1String("&lt;"), 1);
            break;
        case u'>':
            put(i, QLatin1String("&gt;"), 1);
            break;
        case u'"':
            put(i, QLatin1String("&quot;"), 1);
            break;
        case u'\'':
            put(i, QLatin1String("&#39;"), 1);
            break;
        case u'\n':
            put(i, QLatin1String("<br/>"), 1);
            break;
        case u'\r':
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') {
                put(i, QLatin1String("<br/>"), 2);
                // Steps over the line feed as well, or the next round would write a second <br/>
                // for the same break.
                ++i;
            } else {
                put(i, QLatin1String("<br/>"), 1);
            }
            break;
        default:
            break;
        }
    }
    out += text.mid(plain);
}

// Emoji: the supplementary-plane pictographs and any character followed by
// the variation selector U+FE0F (⚠️), joined by U+200D. They go into a colour
// emoji span: another font's plain glyph for the bare character would win
// otherwise and the emoji would show as black text.
void appendEscapedWithEmoji(QString &out, QStringView text)
{
    // Gives the number of UTF-16 units at `i` that belong to an emoji, or 0. A keycap such as 1️⃣
    // counts unit by unit: the digit because U+FE0F follows it, then U+FE0F, then U+20E3.
    auto emojiLength = [&text](qsizetype i) -> qsizetype {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size()) {
            const char32_t cp = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
            // Both halves of the surrogate pair count, hence 2. Supplementary characters outside
            // this range, rare Chinese characters among them, stay plain text.
            return cp >= 0x1F000 && cp <= 0x1FAFF ? 2 : 0;
        }
        if (c == 0xFE0F || c == 0x200D || c == 0x20E3)
            return 1;
        if (i + 1 < text.size() && text.at(i + 1).unicode() == 0xFE0F)
            return 1;
        return 0;
    };
    qsizetype plainStart = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype len = emojiLength(i);
        // A joiner continues an emoji but must not begin one, so a stray U+200D stays with the
        // plain text.
        if (len == 0 || text.at(i).unicode() == 0x200D) {
            i += len == 0 ? 1 : len;
            continue;
        }
        const qsizetype emojiStart = i;
        // Takes the whole sequence into one span, because parts joined by U+200D merge into one
        // glyph only when they are set together. In "a⚠️b" the span covers units 1 and 2, and
        // plain text resumes at 3.
        while (i < text.size() && (len = emojiLength(i)) > 0)
            i += len;
        appendEscaped(out, text.mid(plainStart, emojiStart - plainStart));
        out += QLatin1String("<span style=\"font-family:'Noto Color Emoji'\">");
        appendEscaped(out, text.mid(emojiStart, i - emojiStart));
        out += QLatin1String("</span>");
        plainStart = i;
    }
    appendEscaped(out, text.mid(plainStart));
}

} // namespace

// ---- styles ---------------------------------------------------------------

const TextStyle &textStyle(TextStyleId id)
{
    // Indexed by the enum's value, so the rows must stay in the order of TextStyleId; a new id
    // needs its row at the same position.
    static const TextStyle styles[] = {
        /* CardText      */ {0xFF3A2A1Au, 14, 700, false, 1.9},
        /* LampText      */ {0xFF3A2A1Au, 14, 700, false, 1.8},
        /* LampVerse     */ {0xFF3A2A1Au, 14, 700, true, 1.8},
        /* LampReference */ {0xFF5D4037u, 14, 700, false, 1.6},
        /* HeadingCard   */ {0xFF3A2A1Au, 15, 700, false, 2.0},
        /* RawSection    */ {0xFF3A2A1Au, 15, 700, false, 1.9},
        /* Stopover      */ {0xFF333333u, 15, 400, false, 1.8},
        /* TableHeader   */ {0xFF2A6E6Eu, 12.5, 700, false, 0},
        /* TableBody     */ {0xFF333333u, 12.5, 400, false, 0},
    };
    return styles[int(id)];
}

// Padding to eight digits keeps a small alpha in its place: 0x0000FF00 is "ff00" as a plain number
// and becomes "#0000FF00".
QString argbName(quint32 argb) { return u'#' + QString::number(argb, 16).rightJustified(8, u'0').toUpper(); }

// ---- stage perspective ----------------------------------------------------

QString CardLayout::perspectiveForStage(qint64 stageNumber)
{
    if (stageNumber < 1 || stageNumber > qint64(kPerspectives.size()))
        return {};
    return QString::fromUtf16(kPerspectives[size_t(stageNumber - 1)]);
}

QString CardLayout::_getStagePerspective(const QString &stageId)
{
    return perspectiveForStage(stageNumberFromDigits(stageId));
}

// ---- cards ------------------------------------------------------------------

QList<SectionCard> CardLayout::_buildAllSectionCards(const QList<SectionBlock> &blocks, const QString &stageId)
{
    QList<SectionCard> cards;
    const QString perspective = _getStagePerspective(stageId);
    for (const SectionBlock &block : blocks) {
        // The try stands inside the loop, so a block that throws costs only its own card: a
        // placeholder keeps its place and the blocks after it are still built.
        try {
            QString content = block.content;
            // For stage 1 the content then begins with 【创造主】 and an empty line. The prefix goes in
            // before the card is built, so it is in both the card's `content` and its pieces.
            if (block.icon == u"🔦" && !perspective.isEmpty())
                content = u'【' + perspective + QStringLiteral(u"】\n\n") + content;
            if (block.icon == u"👣")
                cards += _buildFootprintCards(content, block.color);
            else
                cards.append(_buildSectionCard(block.icon, block.title, content, block.color));
        } catch (const std::exception &) {
            SectionCard placeholder;
            placeholder.placeholder = true;
            cards.append(placeholder);
        }
    }
    return cards;
}

// Walks the content from table to table, with `previous` marking the end of the part already used.
// The text before each table is added first, which keeps the pieces in reading order.
SectionCard CardLayout::_buildSectionCard(const QString &icon, const QString &title, const QString &content,
                                          quint32 color)
{
    SectionCard card{icon, title, content, color, {}, false};
    CardBuilder builder(icon == u"💡");
    qsizetype previous = 0;
    for (const TableSpan &table : findTables(content)) {
        builder.addText(QStringView(content).mid(previous, table.start - previous));
        const QList<QStringList> rows = sectionTableRows(table.body);
        if (!rows.isEmpty())
            builder.addTable(rows);
        // Moves on even when the table had no rows, so its marker lines never show up as text.
        previous = table.end;
    }
    builder.addText(QStringView(content).mid(previous));
    card.pieces = builder.take();
    return card;
}

// Gives a list so that an empty block can yield no card at all; the caller appends whatever comes
// back.
QList<SectionCard> CardLayout::_buildFootprintCards(const QString &content, quint32 color)
{
    QList<QStringView> lines = QStringView(content).split(u'\n');
    if (!lines.isEmpty()) {
        const QString first = trim(lines.first());
        // The emoji is a surrogate pair, so two units are skipped before the heading is compared.
        // That line would only repeat the card's title.
        if (first.startsWith(u"👣") && trim(QStringView(first).mid(2)) == u"【过来人的脚印】")
            lines.removeFirst();
    }
    QString rest;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i)
            rest += u'\n';
        rest += lines.at(i);
    }
    rest = trim(rest);
    if (rest.isEmpty())
        return {};
    return {_buildSectionCard(QStringLiteral(u"👣"), QStringLiteral(u"过来人的脚印"), rest, color)};
}

// ---- lamps --------------------------------------------------------------------

QList<LampItem> CardLayout::_buildLampContent(const QString &text)
{
    // Each 📖 starts a new part, and text before the first one is a part of its own. A part without
    // any quotation mark becomes Plain, one with an opening mark but no usable close Fallback, the
    // rest Verse.
    QList<LampItem> items;
    for (QStringView rawPart : QStringView(text).split(u"📖")) {
        const QString part = trim(rawPart);
        if (part.isEmpty())
            continue;
        const qsizetype curly = part.indexOf(u'“');
        const qsizetype plain = part.indexOf(u'"');
        if (curly < 0 && plain < 0) {
            items.append({LampItem::Kind::Plain, part, {}, {}, {}});
            continue;
        }
        // The earlier of the two kinds of mark opens the verse; when only one kind occurs, that
        // one is used.
        const qsizetype open = curly < 0 ? plain : plain < 0 ? curly : std::min(curly, plain);
        const qsizetype interpAt = part.indexOf(QStringLiteral(u"【解读】"));
        const qsizetype limit = interpAt >= 0 ? interpAt : part.size();
        qsizetype close = -1;
        // Searches backwards from the interpretation, or from the end without one, so quotation
        // marks inside the verse stay part of it and marks in the interpretation are ignored. If
        // 【解读】 comes before the opening mark, the loop finds nothing. The lower bound keeps the
        // opening mark from closing itself.
        for (qsizetype i = std::min(limit, part.size() - 1); i > open; --i) {
            const QChar c = part.at(i);
            if (c == u'”' || c == u'"') {
                close = i;
                break;
            }
        }
        if (close < 0) {
            items.append({LampItem::Kind::Fallback, kPrefixBook + part, {}, {}, {}});
            continue;
        }
        LampItem item;
        item.kind = LampItem::Kind::Verse;
        // For the part Gen 1:1 "ab" the marks are at 8 and 11: the reference is the first 8
        // characters, trimmed, and the verse the 11 - 8 - 1 = 2 characters from index 9.
        item.reference = trim(QStringView(part).left(open));
        item.verse = trim(QStringView(part).mid(open + 1, close - open - 1));
        item.interpretation = interpAt >= 0 ? trim(QStringView(part).mid(interpAt)) : QString();
        items.append(item);
    }
    return items;
}

// ---- tables -------------------------------------------------------------------

std::optional<QList<QStringList>> CardLayout::_buildTableGrid(const QList<QStringList> &rows)
{
    if (rows.isEmpty() || rows.first().isEmpty())
        return std::nullopt;
    const qsizetype columns = rows.first().size();
    QList<QStringList> grid;
    grid.reserve(rows.size());
    // The first row sets the width: under a header of three cells, a row of five loses its last
    // two and a row of one gains two empty cells.
    for (const QStringList &row : rows) {
        QStringList cells = row.mid(0, columns);
        while (cells.size() < columns)
            cells.append(QString());
        grid.append(cells);
    }
    return grid;
}

QList<TableSpan> CardLayout::findTables(const QString &content)
{
    // "📊TBLSTART" ends its own line, "📊TBLEND" begins one; each table ends
    // at the first end line after its start.
    static const QRegularExpression pattern(
        QStringLiteral(u"📊TBLSTART[ \\t]*\\r?\\n([\\s\\S]*?)\\r?\\n[ \\t]*📊TBLEND"));
    QList<TableSpan> spans;
    if (!content.contains(u"📊TBLSTART"))
        return spans;
    // Matches come in text order and do not overlap, which the callers rely on when they take the
    // text between one span's end and the next one's start. A start marker without an end gives no
    // span and stays in the text.
    auto it = pattern.globalMatch(content);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        spans.append({m.capturedStart(0), m.capturedEnd(0), m.captured(1)});
    }
    return spans;
}

QList<QStringList> CardLayout::sectionTableRows(const QString &body) { return splitRows(body, true); }

QList<QStringList> CardLayout::stopoverTableRows(const QString &body) { return splitRows(body, false); }

// ---- stopover -----------------------------------------------------------------

QList<CardPiece> CardLayout::_buildStopoverContent(const QString &content)
{
    QList<CardPiece> pieces;
    // Evaluated when a piece is added, so it depends on what is already there: 0 for the first
    // piece, 16 afterwards. A table adds its own 12, which makes 12 at the top and 28 further
    // down.
    auto gap = [&pieces] { return pieces.isEmpty() ? 0 : 16; };
    auto addText = [&](QStringView raw) {
        const QString text = trim(raw);
        if (text.isEmpty())
            return;
        CardPiece piece;
        piece.gapAbove = gap();
        piece.text = _buildStyledText(text, TextStyleId::Stopover);
        pieces.append(std::move(piece));
    };
    qsizetype previous = 0;
    for (const TableSpan &table : findTables(content)) {
        addText(QStringView(content).mid(previous, table.start - previous));
        if (auto grid = _buildTableGrid(stopoverTableRows(table.body))) {
            CardPiece piece;
            piece.kind = CardPiece::Kind::Table;
            piece.gapAbove = gap() + 12;
            piece.rows = std::move(*grid);
            pieces.append(std::move(piece));
        }
        previous = table.end;
    }
    addText(QStringView(content).mid(previous));
    // Guarantees at least one piece, even for blank content, which is then passed on untrimmed.
    if (pieces.isEmpty()) {
        CardPiece piece;
        piece.text = _buildStyledText(content, TextStyleId::Stopover);
        pieces.append(std::move(piece));
    }
    return pieces;
}

// ---- styled text ----------------------------------------------------------------

QList<TextRun> CardLayout::_splitTextByLanguage(const QString &text)
{
    QList<TextRun> runs;
    TextRun current{Script::Other, 0, 0};
    // Closing an empty run adds nothing.
    auto flushSegment = [&] {
        if (current.length > 0)
            runs.append(current);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Script script = scriptOf(text.at(i).unicode());
        if (script != current.script) {
            // When the text begins with Hebrew or Greek, the initial Other run is still empty here
            // and is not added.
            flushSegment();
            current = TextRun{script, i, 0};
        }
        ++current.length;
    }
    flushSegment();
    return runs;
}

// `runs` must come from this same `text`, as their positions index into it. Emoji are looked for
// only in Other runs.
QString CardLayout::richText(const QString &text, const QList<TextRun> &runs)
{
    static const QString serifSpan = QStringLiteral("<span style=\"font-family:'%1'\">").arg(kTimesNewRoman);
    QString html;
    // A quarter more than the text is a starting size for the markup; the string still grows when
    // that is too little.
    html.reserve(text.size() + text.size() / 4);
    for (const TextRun &run : runs) {
        const QStringView part = QStringView(text).mid(run.start, run.length);
        if (run.script == Script::Other) {
            appendEscapedWithEmoji(html, part);
        } else {
            html += serifSpan;
            appendEscaped(html, part);
            html += QLatin1String("</span>");
        }
    }
    return html;
}

StyledText CardLayout::_buildStyledText(const QString &text, TextStyleId style)
{
    StyledText out;
    out.style = style;
    out.text = text;
    out.runs = _splitTextByLanguage(text);
    // A single run needs no rich text: its font, if it is a special one, goes into `fontFamily`
    // instead. The html is filled in either way.
    out.rich = out.runs.size() > 1;
    if (out.runs.size() == 1 && out.runs.first().script != Script::Other)
        out.fontFamily = kTimesNewRoman;
    out.html = richText(text, out.runs);
    return out;
}

// ---- what a lamp shows ------------------------------------------------------

LampItem::View LampItem::view() const
{
    View v;
    if (kind == Kind::Verse) {
        v.reference = kPrefixBook + reference;
        v.verse = CardLayout::_buildStyledText(u'"' + verse + u'"', TextStyleId::LampVerse);
        if (!interpretation.isEmpty())
            v.interpretation = CardLayout::_buildStyledText(interpretation, TextStyleId::LampText);
    } else {
        v.text =
            CardLayout::_buildStyledText(text, kind == Kind::Plain ? TextStyleId::LampText : TextStyleId::CardText);
    }
    return v;
}

} // namespace pw
