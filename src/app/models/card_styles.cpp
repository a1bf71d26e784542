/*
 * Maps the style names that QML passes as strings to TextStyleId values, then builds either styled
 * text or the bare style from them. Both public methods share one lookup, so a name means the same
 * style in each.
 */
#include "card_styles.h"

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
    // An unknown name, including one that differs in letter case, falls back to CardText instead
    // of failing.
    return names.value(name, TextStyleId::CardText);
}
} // namespace

StyledTextData CardStyles::styledText(const QString &text, const QString &style) const
{
    return StyledTextData::from(CardLayout::_buildStyledText(text, styleFromName(style)));
}

TextStyleData CardStyles::textStyle(const QString &style) const { return TextStyleData::of(styleFromName(style)); }

} // namespace pw
