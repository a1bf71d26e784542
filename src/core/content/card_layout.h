#pragma once

#include "section_parser.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pw {

// How parsed section text is laid out as cards, tables, lamps and styled text,
// as plain data: the QML card components draw exactly what is described here.

// The text styles of the cards. Colours are ARGB; lineHeight is a multiple of
// the font size, 0 for the font's own.
enum class TextStyleId
{
    CardText, // ordinary block text, lamp fallback
    LampText, // lamp text without verse marks, lamp interpretation
    LampVerse,
    LampReference,
    HeadingCard,
    RawSection,
    Stopover,
    TableHeader,
    TableBody,
};

struct TextStyle
{
    quint32 color;
    double size;
    int weight; // 400 normal, 700 bold
    bool italic;
    double lineHeight;
};

const TextStyle &textStyle(TextStyleId id);
// "#AARRGGBB", the form QML reads as a colour.
QString argbName(quint32 argb);

// Script classes of the styled-text runs.
enum class Script
{
    Other,
    Hebrew,
    Greek
};

// A run of one script class: `length` UTF-16 code units from `start` of the
// text it was split from.
struct TextRun
{
    Script script;
    qsizetype start;
    qsizetype length;
    bool operator==(const TextRun &) const = default;
};

// Selectable text: one or more runs in one style. Hebrew and Greek runs are
// set in "Times New Roman", everything else in the theme's font.
struct StyledText
{
    TextStyleId style = TextStyleId::CardText;
    QString text;        // the whole text, as written
    QList<TextRun> runs; // empty for empty text
    QString fontFamily;  // a single Hebrew or Greek run: "Times New Roman"; else ""
    bool rich = false;   // several runs: shown as one rich text
    QString html;        // the rich text of the runs, every character escaped
};

// One item of a 💡 card's lamp layout.
struct LampItem
{
    enum class Kind
    {
        Plain,    // no verse marks: the part as it is, lamp text style, 16 below
        Fallback, // an opening mark without a close: "📖 " + part, card text style, 12 below
        Verse,    // reference, quoted verse, optional interpretation, 16 below
    };
    Kind kind = Kind::Plain;
    QString text;           // Plain and Fallback: what is shown
    QString reference;      // Verse: the reference, trimmed, without "📖 "
    QString verse;          // Verse: the verse between the marks, trimmed, without them
    QString interpretation; // Verse: from "【解读】" to the end, trimmed; "" when absent

    int gapBelow() const { return kind == Kind::Fallback ? 12 : 16; }
    bool operator==(const LampItem &) const = default;

    // What the item shows. A verse: its reference with "📖 " before it (in the
    // lamp reference style), the verse in straight double quotes (lamp verse
    // style) and the interpretation when there is one (lamp text style).
    // Otherwise `text`: lamp text style for plain text, card text style for
    // the fallback.
    struct View
    {
        QString reference;
        StyledText verse;
        std::optional<StyledText> interpretation;
        StyledText text;
    };
    View view() const;
};

// One piece of a card or of the stopover body.
struct CardPiece
{
    enum class Kind
    {
        Text,
        Table,
        Lamps
    };
    Kind kind = Kind::Text;
    int gapAbove = 0;        // space above the piece, the table's own margin included
    StyledText text;         // Text
    QList<QStringList> rows; // Table: every row has the header row's cell count
    QList<LampItem> lamps;   // Lamps
};

// A collapsible section card.
struct SectionCard
{
    QString icon;
    QString title;
    QString content;
    quint32 color = 0xFFD4A574u;
    QList<CardPiece> pieces;
    bool placeholder = false; // the card could not be built: an empty space takes its place
};

// Where an inline table stands in a text: from its "📊TBLSTART" line to the
// end of its "📊TBLEND" line; `body` is the lines in between.
struct TableSpan
{
    qsizetype start;
    qsizetype end;
    QString body;
};

class CardLayout
{
  public:
    // Stage number -> the name that heads the core-perspective card.
    static QString perspectiveForStage(qint64 stageNumber);
    static QString _getStagePerspective(const QString &stageId);

    // One card per block in order; none for an empty 👣 block. The 🔦 card
    // opens with "【" + the stage's perspective + "】".
    static QList<SectionCard> _buildAllSectionCards(const QList<SectionBlock> &blocks, const QString &stageId);
    static SectionCard _buildSectionCard(const QString &icon, const QString &title, const QString &content,
                                         quint32 color);
    static QList<SectionCard> _buildFootprintCards(const QString &content, quint32 color);

    static QList<LampItem> _buildLampContent(const QString &text);

    // The table as shown: nothing for no rows (or a header without cells);
    // otherwise every row cut or padded with "" to the header's cell count.
    static std::optional<QList<QStringList>> _buildTableGrid(const QList<QStringList> &rows);

    static QList<TableSpan> findTables(const QString &content);
    // Rows of a table in a section card: blank lines and rows of blank cells dropped.
    static QList<QStringList> sectionTableRows(const QString &body);
    // Rows of a table in the stopover body: every line is a row.
    static QList<QStringList> stopoverTableRows(const QString &body);

    // The stopover body: text and tables, 16 apart.
    static QList<CardPiece> _buildStopoverContent(const QString &content);

    static QList<TextRun> _splitTextByLanguage(const QString &text);
    static StyledText _buildStyledText(const QString &text, TextStyleId style);
    // The runs as rich text: Hebrew and Greek runs in "Times New Roman" spans,
    // emoji in "Noto Color Emoji" spans, every character escaped, line breaks
    // as <br/>.
    static QString richText(const QString &text, const QList<TextRun> &runs);
};

} // namespace pw
