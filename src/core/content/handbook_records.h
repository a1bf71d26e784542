#pragma once

#include "platform/result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace pw {

// One field of a handbook record as its file has it. Handbook files are
// outside input: a field may be missing, null, a text or a value of another
// type, and each reader below says what it makes of each, so a damaged file
// never crashes a screen and never shows something it should not.
class RecordField
{
  public:
    RecordField() = default;
    static RecordField fromJson(const QJsonValue &value);
    // A field holding `text` (records the app makes itself).
    static RecordField ofText(const QString &text);

    // Present with a value other than null.
    bool isSet() const { return m_shown.has_value(); }
    // Holds a text.
    bool isText() const { return m_isText; }
    // The text, or `fallback` when the field is missing, null or not a text.
    QString text(const QString &fallback = {}) const { return m_isText ? *m_shown : fallback; }
    // Any value as shown (texts as they are, whole numbers without a
    // fraction, booleans as true/false, lists and objects as compact JSON),
    // or `fallback` when the field is missing or null.
    QString shown(const QString &fallback = {}) const { return m_shown.value_or(fallback); }
    // An integer; with `acceptText`, also a text holding a decimal integer.
    // nullopt when missing, null or of another shape (a real number with a
    // fraction is not an integer).
    std::optional<qint64> integer(bool acceptText = false) const;
    // The text required: "" when missing or null, a failure naming `key` when
    // the field holds another type.
    Result<QString> requiredText(const QString &key) const;

    bool operator==(const RecordField &) const = default;

  private:
    std::optional<QString> m_shown;
    bool m_isText = false;
    std::optional<qint64> m_integer; // a whole number, not a text
};

// One record of a stage file's "sections": a numbered section, the walker's
// notes or a stopover.
struct SectionRecord
{
    RecordField id, title, subtitle, location, content;

    // A value that is not an object reads as a record with no fields.
    static SectionRecord fromJson(const QJsonValue &value);
    bool operator==(const SectionRecord &) const = default;
};

// A stage file (assets/data/stages/<id>.json).
struct StageFile
{
    // In file order; a "sections" that is not a list gives none.
    QList<SectionRecord> sections;

    static StageFile fromJson(const QJsonObject &object);
    bool operator==(const StageFile &) const = default;
};

// One stage's entry in the table of contents.
struct TocEntry
{
    RecordField id, number, title, subtitle, sectionCount, perspective, intro, theme, guide, privacyNotes;

    // The id the stage opens as: the entry's "id" when it is a text, else the
    // positional id of its 0-based `position`.
    QString stageId(int position) const;

    // A value that is not an object reads as an entry with no fields.
    static TocEntry fromJson(const QJsonValue &value);
    bool operator==(const TocEntry &) const = default;
};

// The table of contents (assets/data/index.json).
struct TableOfContents
{
    RecordField title, subtitle, version;
    // Every entry keeps its place, whatever its shape; a "stages" that is not
    // a list gives none.
    QList<TocEntry> stages;

    // The entry that opens as `stageId`; nullopt when there is none.
    std::optional<TocEntry> entry(const QString &stageId) const;

    static TableOfContents fromJson(const QJsonObject &object);
    bool operator==(const TableOfContents &) const = default;
};

// A stage's summary in assets/data/stages_index.json.
struct StageSummary
{
    RecordField theme, title;

    static StageSummary fromJson(const QJsonObject &object);
    bool operator==(const StageSummary &) const = default;
};

// One section of the preface or the conclusion.
struct BookEndSection
{
    RecordField id, title, content;

    static BookEndSection fromJson(const QJsonValue &value);
    bool operator==(const BookEndSection &) const = default;
};

// The preface or the conclusion.
struct BookEnd
{
    RecordField title, subtitle, content;
    QList<BookEndSection> sections;

    static BookEnd fromJson(const QJsonObject &object);
    bool operator==(const BookEnd &) const = default;
};

} // namespace pw
