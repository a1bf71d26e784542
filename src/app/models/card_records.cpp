#include "card_records.h"

namespace pw {

namespace {

QString text(const QVariantMap &m, const char *key) { return m.value(QLatin1String(key)).toString(); }
QColor colour(const QVariantMap &m, const char *key) { return m.value(QLatin1String(key)).value<QColor>(); }

} // namespace

StageCardData StageCardData::fromMap(const QVariantMap &c)
{
    return {text(c, "id"),   text(c, "label"),    text(c, "title"),    text(c, "subtitle"),
            text(c, "meta"), colour(c, "color1"), colour(c, "color2"), colour(c, "shadow")};
}

BannerTexts BannerTexts::fromMap(const QVariantMap &t)
{
    return {text(t, "stageLine"), text(t, "stageHint"), text(t, "streak"), text(t, "weekly"), text(t, "verse")};
}

SectionCardData SectionCardData::fromMap(const QVariantMap &c)
{
    SectionCardData d;
    d.id = text(c, "id");
    d.title = text(c, "title");
    d.subtitle = text(c, "subtitle");
    d.location = text(c, "location");
    d.read = c.value(QStringLiteral("read")).toBool();
    d.gradientFrom = colour(c, "gradientFrom");
    d.gradientTo = colour(c, "gradientTo");
    d.displayTitle = text(c, "displayTitle");
    return d;
}

StayCardData StayCardData::fromMap(const QVariantMap &c)
{
    return {text(c, "id"), text(c, "title"), text(c, "subtitle"), text(c, "displayTitle")};
}

QVariant CardGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case CardRole:
        return cardAt(index.row());
    case IdRole:
        return idAt(index.row());
    }
    return {};
}

QHash<int, QByteArray> CardGridModel::roleNames() const { return {{CardRole, "card"}, {IdRole, m_idRoleName}}; }

} // namespace pw
