/*
 * Derives card data from a section's text lazily and keeps it until an input changes. A setter
 * that receives a new value empties the caches and signals; the getters then fill them again when
 * a binding reads them. The body, the block test and the cards share one parse, while the stopover
 * pieces are built from the raw content. CardStyles is separate and stateless: it maps a style
 * name to a text style for a single text.
 */
#include "section_cards_model.h"

#include "content/card_layout.h"

namespace pw {

namespace {
TextStyleId styleFromName(const QString &name)
{
    static const QHash<QString, TextStyleId> names{
        {QStringLiteral("card"), TextStyleId::CardText},
        {QStringLiteral("lampText"), TextStyleId::LampText},
        {QStringLiteral("lampVerse"), TextStyleId::LampVerse},
        {QStringLiteral("lampReference"), TextStyleId::LampReference},
        {QStringLiteral("heading"), TextStyleId::HeadingCard},
        {QStringLiteral("raw"), TextStyleId::RawSection},
        {QStringLiteral("stopover"), TextStyleId::Stopover},
        {QStringLiteral("tableHeader"), TextStyleId::TableHeader},
        {QStringLiteral("tableBody"), TextStyleId::TableBody},
    };
    // An unknown name falls back to the card text style, so a misspelt name in QML still gives
    // readable text.
    return names.value(name, TextStyleId::CardText);
}
} // namespace

void SectionCardsModel::setStageId(const QString &id)
{
    if (id == m_stageId)
        return;
    m_stageId = id;
    reset();
}

void SectionCardsModel::setContent(const QString &content)
{
    if (content == m_content)
        return;
    m_content = content;
    reset();
}

void SectionCardsModel::reset()
{
    // The caches must be empty before the signal, because bindings may call the getters while it
    // is being emitted and would otherwise receive the old data.
    m_parsed.reset();
    m_cards.reset();
    m_stopover.reset();
    emit inputChanged();
}

const ParsedSection &SectionCardsModel::parsed() const
{
    // The returned reference points into the cache and holds only until the next reset.
    if (!m_parsed)
        m_parsed = SectionParser::_parseAll(m_content);
    return *m_parsed;
}

QString SectionCardsModel::body() const { return parsed().body; }

bool SectionCardsModel::hasBlocks() const { return !parsed().sections.isEmpty(); }

QVariantList SectionCardsModel::cards() const
{
    // The optional tells "not built yet" from "built and empty", so a section without cards is not
    // laid out again at every read. The stage id goes into the layout, which is why changing it
    // also clears this cache.
    if (!m_cards)
        m_cards = CardLayout::toVariantList(CardLayout::_buildAllSectionCards(parsed().sections, m_stageId));
    return *m_cards;
}

QVariantList SectionCardsModel::stopoverPieces() const
{
    // This takes the content itself, so reading the pieces of a stopover does not start a section
    // parse.
    if (!m_stopover)
        m_stopover = CardLayout::toVariantList(CardLayout::_buildStopoverContent(m_content));
    return *m_stopover;
}

QVariantMap CardStyles::styledText(const QString &text, const QString &style) const
{
    return CardLayout::_buildStyledText(text, styleFromName(style)).toVariantMap();
}

QVariantMap CardStyles::textStyle(const QString &style) const { return textStyleMap(styleFromName(style)); }

} // namespace pw
