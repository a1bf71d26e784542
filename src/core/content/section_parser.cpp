/*
 * Cuts a section's text at its emoji headings and returns the pieces as plain values. _parseAll
 * takes the earliest marker of each kind, sorts those positions, divides the lines ahead of the
 * first one into body and lead, and turns each stretch between two positions into a block. Blocks
 * of two kinds also pass through rewriteTestimonies, which files numbered testimonies by mark and
 * prints one per entry. Apart from constant tables and patterns nothing is kept between calls.
 */
#include "section_parser.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <optional>

namespace pw {

namespace {

// The white space the markup trims and the testimony patterns skip: the
// Unicode spaces and line breaks plus U+FEFF, which editors leave at the start
// of pasted text.
#define PW_WS                                                                                                          \
    u"[\\t-\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]"

// A mark's index here plus one is its slot in rewrite(), so the order matters and the set has to
// agree with the character class in both patterns. Each mark is a single UTF-16 code unit, which
// is what makes indexOf and at() line up.
const QString kCircledMarks = QStringLiteral(u"①②③④⑤⑥⑦⑧⑨⑩");

// The order of markers within one kind does not affect the result, because the parser keeps the
// earliest position of them all. The icons are compared again as literals in
// headingLineIsTestimony, rewriteTestimonies and _parseAll, so a changed icon has to be changed
// there too.
QList<BlockKind> makeKinds()
{
    // "⚠️" below is U+26A0 U+FE0F; "⚠" alone is U+26A0; "🗺" carries no variation selector.
    const QString warn = QStringLiteral(u"\u26A0\uFE0F");
    // Markers are matched literally, so a sign typed without U+FE0F is not found by the markers
    // built from warn and needs its own.
    const QString bareWarn = QStringLiteral(u"\u26A0");
    return {
        {QStringLiteral(u"🔦"),
         QStringLiteral(u"核心视角"),
         {QStringLiteral(u"🔦核心视角"), QStringLiteral(u"🔦 核心视角"), QStringLiteral(u"🔦【核心视角】"),
          QStringLiteral(u"核心视角："), QStringLiteral(u"【核心视角】")},
         0xFFD4A574u,
         0},
        {QStringLiteral(u"💡"),
         QStringLiteral(u"路上的灯"),
         {QStringLiteral(u"💡【路上的灯】"), QStringLiteral(u"💡 路上的灯"), QStringLiteral(u"💡路上的灯"),
          QStringLiteral(u"💡  【路上的灯】"), QStringLiteral(u"【路上的灯】"), QStringLiteral(u"季度复盘模板")},
         0xFF7AAD6Au,
         1},
        {QStringLiteral(u"🚶"),
         QStringLiteral(u"同是路人"),
         {QStringLiteral(u"🚶 【同是路人】"), QStringLiteral(u"🚶🚶同是路人"), QStringLiteral(u"🚶【同是路人】"),
          QStringLiteral(u"🚶 同是路人"), QStringLiteral(u"🚶同是路人")},
         0xFF6A8FC8u,
         2},
        {QStringLiteral(u"👣"),
         QStringLiteral(u"过来人的脚印"),
         {QStringLiteral(u"👣 【过来人的脚印】"), QStringLiteral(u"👣👣过来人"), QStringLiteral(u"👣👣"),
          QStringLiteral(u"👣 过来人的脚印"), QStringLiteral(u"👣【过来人的脚印】"), QStringLiteral(u"👣过来人的脚印"),
          QStringLiteral(u"👣过来人")},
         0xFFC87070u,
         3},
        {QStringLiteral(u"🌊"),
         QStringLiteral(u"井边叩问"),
         {QStringLiteral(u"🌊 【井边叩问】"), QStringLiteral(u"🌊【井边叩问】"), QStringLiteral(u"🌊 井边叩问"),
          QStringLiteral(u"🌊  【井边叩问】"), QStringLiteral(u"🌊井边叩问")},
         0xFF9A7DC8u,
         4},
        {QStringLiteral(u"🗺"),
         QStringLiteral(u"今日当行的路"),
         {QStringLiteral(u"🗺 【今日当行的路】"), QStringLiteral(u"🗺【今日当行的路】"),
          QStringLiteral(u"🗺 今日当行的路"), QStringLiteral(u"🗺  【今日当行的路】"),
          QStringLiteral(u"🗺今日当行的路")},
         0xFF5AADADu,
         5},
        {warn,
         QStringLiteral(u"行者须知"),
         {warn + QStringLiteral(u" 【行者须知"), warn + QStringLiteral(u"【行者须知"),
          warn + QStringLiteral(u" 行者须知"), warn + QStringLiteral(u"  【行者须知"),
          warn + QStringLiteral(u"行者须知"), bareWarn + QStringLiteral(u"【行者须知"),
          bareWarn + QStringLiteral(u" 行者须知"), bareWarn + QStringLiteral(u"  【行者须知"),
          bareWarn + QStringLiteral(u"行者须知"), QStringLiteral(u"行者须知】"), QStringLiteral(u"【行者须知】"),
          warn + QStringLiteral(u" 文化敏感提示"), warn + QStringLiteral(u" 领路人实用指引"),
          warn + QStringLiteral(u" 心理安全机制"), warn + QStringLiteral(u" 原则层面的讨论"),
          warn + QStringLiteral(u" 危机识别与处理"), warn + QStringLiteral(u" 注意事项")},
         0xFFB8A060u,
         6},
    };
}

// kind points into the table given to _parseAll, so that list must outlive the headings and stay
// unmodified while they are in use.
struct Heading
{
    qsizetype pos;
    const BlockKind *kind;
};

// The form in which one kind's testimonies are written and rewritten.
struct TestimonyForm
{
    // Group 2 must be the circled mark, empty when there is none; rewrite() reads it by that
    // number.
    QRegularExpression pattern;
    QString unmarkedPrefix; // + "：" + testimony
    QString markedPrefix;   // + mark + "：" + testimony
};

const TestimonyForm &footprintForm()
{
    // The separator and the white space around it belong to the match, so the testimony starts
    // right after it: "👣过来人② ：文" gives the mark ② and the text "文". A name with no separator
    // behind it does not match and remains ordinary text.
    static const TestimonyForm form{
        QRegularExpression(QStringLiteral(u"(👣👣|👣)过来人([①②③④⑤⑥⑦⑧⑨⑩]?)" PW_WS "*[：:·]" PW_WS "*")),
        QStringLiteral(u"👣👣 过来人"), QStringLiteral(u"👣👣 过来人")};
    return form;
}

const TestimonyForm &fellowForm()
{
    static const TestimonyForm form{
        QRegularExpression(QStringLiteral(u"(🚶🚶|🚶)同是路人([①②③④⑤⑥⑦⑧⑨⑩]?)" PW_WS "*[：:·]" PW_WS "*")),
        QStringLiteral(u"🚶🚶 同是路人"), QStringLiteral(u"🚶🚶 同是路人")};
    return form;
}

// Files each testimony in a slot and prints the slots in ascending order, so the marks decide the
// order of the lines: ② followed by ① in the text comes out as ①, then ②. Text ahead of the first
// match is not carried into the result.
QString rewrite(const TestimonyForm &form, const QString &text)
{
    // Slot 0 holds the unmarked testimony, slots 1-10 those marked ① to ⑩; a
    // later testimony under the same mark replaces the earlier one.
    std::array<std::optional<QString>, 11> filed;
    bool any = false;

    struct Match
    {
        qsizetype start, end;
        int slot;
    };
    // The matches are gathered first because a testimony ends where the next match starts, which
    // is unknown while its own match is being read.
    QList<Match> matches;
    auto it = form.pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString mark = m.captured(2);
        // The empty mark needs its own test: indexOf of an empty string is 0, which would file the
        // testimony under ①. For ③ the index is 2 and the slot 3.
        const int slot = mark.isEmpty() ? 0 : int(kCircledMarks.indexOf(mark)) + 1;
        matches.append({m.capturedStart(0), m.capturedEnd(0), slot});
    }
    for (qsizetype j = 0; j < matches.size(); ++j) {
        const qsizetype from = matches.at(j).end;
        const qsizetype to = j + 1 < matches.size() ? matches.at(j + 1).start : text.size();
        const QString testimony = SectionParser::trimmed(QStringView(text).mid(from, to - from));
        // Skipping blank text here keeps an empty testimony from replacing an earlier one under
        // the same mark.
        if (testimony.isEmpty())
            continue;
        filed[matches.at(j).slot] = testimony;
        any = true;
    }
    // Reached with no match at all or with nothing but blank testimonies; the text then goes back
    // exactly as it came.
    if (!any)
        return text;

    QStringList lines;
    if (filed[0])
        lines.append(form.unmarkedPrefix + u'：' + *filed[0]);
    for (int slot = 1; slot <= 10; ++slot) {
        if (filed[slot])
            lines.append(form.markedPrefix + kCircledMarks.at(slot - 1) + u'：' + *filed[slot]);
    }
    return lines.join(u'\n');
}

// Whether a block's heading line is itself its first testimony and stays.
bool headingLineIsTestimony(const BlockKind &kind, QStringView firstLine)
{
    // A first line such as "👣👣过来人：…" already holds testimony text, which would be lost if it were
    // dropped as a heading. "👣 【过来人的脚印】", with its space after a single emoji, is a plain heading.
    if (kind.icon == u"👣")
        return firstLine.startsWith(u"👣👣") || firstLine.startsWith(u"👣过来人");
    if (kind.icon == u"🚶")
        return firstLine.startsWith(u"🚶🚶") || firstLine.startsWith(u"🚶同是路人");
    return false;
}

bool isMetaLine(QStringView line)
{
    // The startsWith test relies on the caller having trimmed the line; the other two look
    // anywhere in it.
    return line.contains(u"里 \u00B7") || line.startsWith(u'（') || line.contains(u"📍");
}

} // namespace

QVariantMap SectionBlock::toVariantMap() const
{
    // With an alpha of 0xFF the colour exceeds the range of a signed 32-bit integer, hence the
    // explicit uint.
    return {{QStringLiteral("icon"), icon},
            {QStringLiteral("title"), title},
            {QStringLiteral("content"), content},
            {QStringLiteral("color"), QVariant::fromValue<uint>(color)}};
}

QVariantMap ParsedSection::toVariantMap() const
{
    QVariantList list;
    list.reserve(sections.size());
    for (const SectionBlock &b : sections)
        list.append(b.toVariantMap());
    return {{QStringLiteral("body"), body}, {QStringLiteral("sections"), list}};
}

const QList<BlockKind> &SectionParser::blockKinds()
{
    static const QList<BlockKind> kinds = makeKinds();
    return kinds;
}

// Must list the same characters as PW_WS, or trimming and the testimony patterns would disagree
// about what a gap is. Testing one code unit is enough because all of them lie in the Basic
// Multilingual Plane.
bool SectionParser::isWhiteSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
           c == 0xFEFF;
}

QString SectionParser::trimmed(QStringView text)
{
    // The two loops stop when the ends meet, so text made only of white space gives an empty
    // string. The result is a copy and does not depend on the view.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isWhiteSpace(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin).toString();
}

QString SectionParser::rewriteTestimonies(const QString &icon, const QString &text)
{
    if (icon == u"👣")
        return rewrite(footprintForm(), text);
    if (icon == u"🚶")
        return rewrite(fellowForm(), text);
    return text;
}

ParsedSection SectionParser::_parseAll(const QString &text) { return _parseAll(text, blockKinds()); }

ParsedSection SectionParser::_parseAll(const QString &text, const QList<BlockKind> &kinds)
{
    ParsedSection result;
    if (text.isEmpty())
        return result;

    // Where each kind begins: the first occurrence of any of its markers.
    QList<Heading> headings;
    // Each kind adds at most one heading, so a later repeat of its markers stays inside whichever
    // block contains it.
    for (const BlockKind &kind : kinds) {
        qsizetype best = -1;
        for (const QString &marker : kind.markers) {
            // Searching only up to the best position so far keeps the work
            // bounded by the earliest heading, not the text's length.
            const qsizetype limit = best < 0 ? text.size() : best + marker.size() - 1;
            // With best at 10 and a marker of 3 units, the first 12 units are searched and the
            // last possible hit is at 9, so only an earlier position can be found.
            const qsizetype pos = QStringView(text).left(std::min(limit, text.size())).indexOf(marker);
            if (pos >= 0 && (best < 0 || pos < best))
                best = pos;
        }
        if (best >= 0)
            headings.append({best, &kind});
    }
    // On one position the lower rank comes first.
    std::stable_sort(headings.begin(), headings.end(), [](const Heading &a, const Heading &b) {
        return a.pos != b.pos ? a.pos < b.pos : a.kind->rank < b.kind->rank;
    });

    // Lines before the first heading: meta lines make the body, the others the lead.
    QString lead;
    // Without a heading, body and sections both stay empty, whatever the text holds.
    if (!headings.isEmpty() && headings.first().pos > 0) {
        const QString before = trimmed(QStringView(text).left(headings.first().pos));
        QStringList meta;
        QStringList paragraphs;
        for (QStringView raw : QStringView(before).split(u'\n')) {
            const QString line = trimmed(raw);
            if (isMetaLine(line))
                meta.append(line);
            else if (!line.isEmpty())
                paragraphs.append(line);
        }
        result.body = meta.join(u'\n');
        lead = paragraphs.join(QStringLiteral("\n\n"));
    }

    for (qsizetype i = 0; i < headings.size(); ++i) {
        const Heading &h = headings.at(i);
        const qsizetype start = h.pos;
        const qsizetype end = i + 1 < headings.size() ? headings.at(i + 1).pos : text.size();
        // When two kinds start at one position, the one sorted first has an empty range and is
        // skipped, and the text goes to the other.
        if (start >= end)
            continue;
        const QString block = trimmed(QStringView(text).mid(start, end - start));
        const qsizetype firstBreak = block.indexOf(u'\n');
        // A view into block, which has to stay alive and unchanged while the line is examined.
        const QStringView firstLine = firstBreak < 0 ? QStringView(block) : QStringView(block).left(firstBreak);
        QString content;
        if (headingLineIsTestimony(*h.kind, firstLine))
            content = block; // already trimmed
        else if (firstBreak >= 0)
            content = trimmed(QStringView(block).mid(firstBreak + 1));
        // A heading with nothing under it yields no block; this is what keeps
        // SectionBlock::content from being empty.
        if (content.isEmpty())
            continue;
        content = rewriteTestimonies(h.kind->icon, content);
        // Added after the rewrite, so the lead is not searched for testimonies. It is placed in
        // the 🔦 block and in no other.
        if (h.kind->icon == u"🔦" && !lead.isEmpty())
            content = lead + QStringLiteral("\n\n") + content;
        result.sections.append({h.kind->icon, h.kind->title, content, h.kind->color});
    }
    return result;
}

} // namespace pw
