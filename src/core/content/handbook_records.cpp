/*
 * Turns decoded JSON objects into the handbook's typed records without failing on a wrong shape.
 * Each fromJson picks its keys through `field`, which keeps a value's shown form and type, and
 * lists go through `recordsOf`. Judging a value is left to the later readers, such as
 * RecordField::integer and requiredText.
 */
#include "handbook_records.h"

#include "content_record.h"
#include "stage_ids.h"

#include <QJsonArray>

namespace pw {

namespace {

QJsonArray listOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    return v.isArray() ? v.toArray() : QJsonArray{};
}

// Gives one record per list item, even for an item that is not an object. TocEntry::stageId
// depends on this, as dropping an item would shift the positional ids after it.
template <typename Record> QList<Record> recordsOf(const QJsonObject &object, const QString &key)
{
    const QJsonArray list = listOf(object, key);
    QList<Record> out;
    out.reserve(list.size());
    for (const QJsonValue &v : list)
        out.append(Record::fromJson(v));
    return out;
}

RecordField field(const QJsonObject &object, const char *key)
{
    return RecordField::fromJson(object.value(QLatin1String(key)));
}

} // namespace

RecordField RecordField::fromJson(const QJsonValue &value)
{
    // The variant form keeps integers apart from real numbers, as the file
    // wrote them.
    const QVariant v = value.toVariant();
    RecordField f;
    // Leaves m_shown empty, which is what isSet tests. Past this point m_shown is filled, so
    // m_isText is never true without a text to dereference.
    if (value.isUndefined() || value.isNull())
        return f;
    f.m_shown = displayText(v);
    f.m_isText = value.isString();
    f.m_integer = integerValue(v);
    return f;
}

RecordField RecordField::ofText(const QString &text) { return fromJson(QJsonValue(text)); }

std::optional<qint64> RecordField::integer(bool acceptText) const
{
    if (m_integer)
        return m_integer;
    if (!m_isText || !acceptText)
        return std::nullopt;
    // Surrounding spaces are allowed, so " 12 " gives 12; "", "12.5" and a number too large for
    // qint64 clear `ok` and give nullopt.
    bool ok = false;
    const qint64 n = m_shown->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

Result<QString> RecordField::requiredText(const QString &key) const
{
    if (!isSet())
        return Result<QString>::success(QString());
    if (!m_isText)
        return Result<QString>::failure(QStringLiteral("\"%1\" is not text").arg(key));
    return Result<QString>::success(*m_shown);
}

SectionRecord SectionRecord::fromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    // The values follow the declaration order of the members. All are RecordFields, so a swapped
    // pair would still compile.
    return {field(o, "id"), field(o, "title"), field(o, "subtitle"), field(o, "location"), field(o, "content")};
}

StageFile StageFile::fromJson(const QJsonObject &object)
{
    return {recordsOf<SectionRecord>(object, QStringLiteral("sections"))};
}

// `position` counts from 0 and positional ids from 1: position 2 without a text id gives
// positionalStageId(3).
QString TocEntry::stageId(int position) const { return id.text(positionalStageId(position + 1)); }

TocEntry TocEntry::fromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    TocEntry e;
    e.id = field(o, "id");
    e.number = field(o, "number");
    e.title = field(o, "title");
    e.subtitle = field(o, "subtitle");
    e.sectionCount = field(o, "section_count");
    e.perspective = field(o, "stage_persp");
    e.intro = field(o, "intro");
    e.theme = field(o, "theme");
    e.guide = field(o, "guide");
    e.privacyNotes = field(o, "privacy_notes");
    return e;
}

// Compares the ids the stages open as, so an entry without an "id" is found by its positional one.
// When two entries share an id, the first wins.
std::optional<TocEntry> TableOfContents::entry(const QString &stageId) const
{
    for (qsizetype i = 0; i < stages.size(); ++i) {
        if (stages.at(i).stageId(int(i)) == stageId)
            return stages.at(i);
    }
    return std::nullopt;
}

TableOfContents TableOfContents::fromJson(const QJsonObject &object)
{
    return {field(object, "title"), field(object, "subtitle"), field(object, "version"),
            recordsOf<TocEntry>(object, QStringLiteral("stages"))};
}

StageSummary StageSummary::fromJson(const QJsonObject &object)
{
    return {field(object, "theme"), field(object, "title")};
}

BookEndSection BookEndSection::fromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    return {field(o, "id"), field(o, "title"), field(o, "content")};
}

BookEnd BookEnd::fromJson(const QJsonObject &object)
{
    return {field(object, "title"), field(object, "subtitle"), field(object, "content"),
            recordsOf<BookEndSection>(object, QStringLiteral("sections"))};
}

} // namespace pw
