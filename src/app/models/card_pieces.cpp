/*
 * Converts the core's card layout into the value types QML draws, from the outside in: a card
 * converts its pieces, and a piece its text, table or lamps. On the way, kinds become strings,
 * style ids become full styles and packed colours become QColor. The functions keep no state and
 * the lists keep their order.
 */
#include "card_pieces.h"

namespace pw {

StyledTextData StyledTextData::from(const StyledText &t)
{
    StyledTextData d;
    d.text = t.text;
    d.html = t.html;
    d.fontFamily = t.fontFamily;
    d.rich = t.rich;
    d.style = TextStyleData::of(t.style);
    return d;
}

LampData LampData::from(const LampItem &item)
{
    // Indexed by the numeric value of item.kind, so the names must stay in the enum's order and a
    // new kind needs its entry here.
    static const char *kinds[] = {"plain", "fallback", "verse"};
    const LampItem::View view = item.view();
    LampData d;
    d.kind = QString::fromLatin1(kinds[int(item.kind)]);
    d.gapBelow = item.gapBelow();
    d.reference = view.reference;
    d.referenceStyle = TextStyleData::of(TextStyleId::LampReference);
    d.verse = StyledTextData::from(view.verse);
    d.hasInterpretation = view.interpretation.has_value();
    // Without an interpretation the field stays a default text; the flag tells that apart from one
    // that is present but empty.
    if (view.interpretation)
        d.interpretation = StyledTextData::from(*view.interpretation);
    d.text = StyledTextData::from(view.text);
    return d;
}

CardPieceData CardPieceData::from(const CardPiece &piece)
{
    CardPieceData d;
    d.gapAbove = piece.gapAbove;
    // Only the fields of the piece's own kind are filled; the others keep their defaults.
    switch (piece.kind) {
    case CardPiece::Kind::Text:
        d.kind = QStringLiteral("text");
        d.text = StyledTextData::from(piece.text);
        break;
    case CardPiece::Kind::Table:
        d.kind = QStringLiteral("table");
        d.rows = piece.rows;
        // The first row sets the width, so finding a cell by row * columns + column needs rows of
        // equal length. With rows {a, b} and {c, d}, columns is 2 and row 1, column 0 is cells[2],
        // which is c.
        d.columns = piece.rows.isEmpty() ? 0 : int(piece.rows.first().size());
        for (const QStringList &row : piece.rows)
            d.cells += row;
        d.headerStyle = TextStyleData::of(TextStyleId::TableHeader);
        d.bodyStyle = TextStyleData::of(TextStyleId::TableBody);
        break;
    case CardPiece::Kind::Lamps:
        d.kind = QStringLiteral("lamps");
        for (const LampItem &item : piece.lamps)
            d.lamps.append(LampData::from(item));
        break;
    }
    return d;
}

QList<CardPieceData> CardPieceData::fromList(const QList<CardPiece> &pieces)
{
    QList<CardPieceData> out;
    out.reserve(pieces.size());
    for (const CardPiece &p : pieces)
        out.append(from(p));
    return out;
}

BlockCardData BlockCardData::from(const SectionCard &card)
{
    BlockCardData d;
    d.icon = card.icon;
    d.title = card.title;
    d.content = card.content;
    // fromRgba keeps the alpha of the packed colour, which QColor's plain QRgb constructor
    // ignores.
    d.color = QColor::fromRgba(card.color);
    d.placeholder = card.placeholder;
    d.pieces = CardPieceData::fromList(card.pieces);
    return d;
}

QList<BlockCardData> BlockCardData::fromList(const QList<SectionCard> &cards)
{
    QList<BlockCardData> out;
    out.reserve(cards.size());
    for (const SectionCard &c : cards)
        out.append(from(c));
    return out;
}

} // namespace pw
