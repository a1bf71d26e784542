#pragma once

// The laid-out cards of a section as value types: what the card components
// draw (styled text, tables, lamps, the cards of the blocks), typed, each made
// from the core's layout.

#include "content/card_layout.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pw {

// A text style: colour, size, weight (400 normal, 700 bold), italic and the
// line height as a multiple of the size (0 for the font's own).
struct TextStyleData
{
    Q_GADGET
    QML_VALUE_TYPE(textStyleData)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(double size MEMBER size)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(bool italic MEMBER italic)
    Q_PROPERTY(double lineHeight MEMBER lineHeight)
  public:
    // The ordinary card text's style until another is given.
    TextStyleData() : TextStyleData(textStyle(TextStyleId::CardText)) {}
    explicit TextStyleData(const TextStyle &s)
        : color(QColor::fromRgba(s.color)), size(s.size), weight(s.weight), italic(s.italic), lineHeight(s.lineHeight)
    {
    }
    static TextStyleData of(TextStyleId id) { return TextStyleData(textStyle(id)); }

    QColor color;
    double size;
    int weight;
    bool italic;
    double lineHeight;
    bool operator==(const TextStyleData &) const = default;
};

// Selectable text in one style: the text as written, its escaped rich text
// ("html") and, for a text that is one Hebrew or Greek run, its font family
// ("" for the theme's font).
struct StyledTextData
{
    Q_GADGET
    QML_VALUE_TYPE(styledTextData)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString html MEMBER html)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily)
    Q_PROPERTY(bool rich MEMBER rich)
    Q_PROPERTY(pw::TextStyleData style MEMBER style)
  public:
    static StyledTextData from(const StyledText &t);

    QString text, html, fontFamily;
    bool rich = false;
    TextStyleData style;
    bool operator==(const StyledTextData &) const = default;
};

// One item of a 💡 card's lamp layout. `kind` is "plain", "fallback" or
// "verse". A verse has its reference line, verse and, when `hasInterpretation`,
// its interpretation; the other kinds have `text`.
struct LampData
{
    Q_GADGET
    QML_VALUE_TYPE(lampData)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(int gapBelow MEMBER gapBelow)
    Q_PROPERTY(QString reference MEMBER reference)
    Q_PROPERTY(pw::TextStyleData referenceStyle MEMBER referenceStyle)
    Q_PROPERTY(pw::StyledTextData verse MEMBER verse)
    Q_PROPERTY(bool hasInterpretation MEMBER hasInterpretation)
    Q_PROPERTY(pw::StyledTextData interpretation MEMBER interpretation)
    Q_PROPERTY(pw::StyledTextData text MEMBER text)
  public:
    static LampData from(const LampItem &item);

    QString kind;
    int gapBelow = 0;
    QString reference;
    TextStyleData referenceStyle;
    StyledTextData verse;
    bool hasInterpretation = false;
    StyledTextData interpretation;
    StyledTextData text;
    bool operator==(const LampData &) const = default;
};

// One piece of a card or of the stopover body. `kind` is "text", "table" or
// "lamps". A table's cells are row by row, `columns` to a row (`rows` holds
// the same cells as rows).
struct CardPieceData
{
    Q_GADGET
    QML_VALUE_TYPE(cardPieceData)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(int gapAbove MEMBER gapAbove)
    Q_PROPERTY(pw::StyledTextData text MEMBER text)
    Q_PROPERTY(QList<QStringList> rows MEMBER rows)
    Q_PROPERTY(QStringList cells MEMBER cells)
    Q_PROPERTY(int columns MEMBER columns)
    Q_PROPERTY(pw::TextStyleData headerStyle MEMBER headerStyle)
    Q_PROPERTY(pw::TextStyleData bodyStyle MEMBER bodyStyle)
    Q_PROPERTY(QList<pw::LampData> lamps MEMBER lamps)
  public:
    static CardPieceData from(const CardPiece &piece);
    static QList<CardPieceData> fromList(const QList<CardPiece> &pieces);

    QString kind;
    int gapAbove = 0;
    StyledTextData text;
    QList<QStringList> rows;
    QStringList cells;
    int columns = 0;
    TextStyleData headerStyle, bodyStyle;
    QList<LampData> lamps;
    bool operator==(const CardPieceData &) const = default;
};

// One collapsible card of a section's blocks. A placeholder stands for a card
// that could not be built.
struct BlockCardData
{
    Q_GADGET
    QML_VALUE_TYPE(blockCardData)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString content MEMBER content)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(bool placeholder MEMBER placeholder)
    Q_PROPERTY(QList<pw::CardPieceData> pieces MEMBER pieces)
  public:
    static BlockCardData from(const SectionCard &card);
    static QList<BlockCardData> fromList(const QList<SectionCard> &cards);

    QString icon, title, content;
    QColor color;
    bool placeholder = false;
    QList<CardPieceData> pieces;
    bool operator==(const BlockCardData &) const = default;
};

} // namespace pw
