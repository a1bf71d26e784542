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
    return names.value(name, TextStyleId::CardText);
}
} // namespace

QVariantMap CardStyles::styledText(const QString &text, const QString &style) const
{
    return CardLayout::_buildStyledText(text, styleFromName(style)).toVariantMap();
}

QVariantMap CardStyles::textStyle(const QString &style) const { return textStyleMap(styleFromName(style)); }

} // namespace pw
