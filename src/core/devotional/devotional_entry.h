#pragma once

#include "lamp_entry.h"

#include <QString>
#include <optional>

namespace pw {

// One of the fixed Sunday verses.
struct SundayVerse
{
    QString ref;
    QString text;
    QString note;
};

// Today's devotional: a weekday lamp, a Sunday verse, or the fallback shown
// when there are no lamps. Immutable; made only through the three factories.
class DevotionalEntry
{
  public:
    enum class Kind
    {
        Weekday,
        Sunday,
        Fallback
    };

    static DevotionalEntry weekday(LampEntry lamp, QString label);
    static DevotionalEntry sunday(const SundayVerse &verse);
    static DevotionalEntry fallback();

    Kind kind() const { return m_kind; }
    bool isSunday() const { return m_kind == Kind::Sunday; }
    const std::optional<LampEntry> &lamp() const { return m_lamp; }
    const std::optional<QString> &ref() const { return m_ref; }
    const std::optional<QString> &text() const { return m_text; }
    const std::optional<QString> &note() const { return m_note; }
    const QString &label() const { return m_label; }
    const QString &title() const { return m_title; }

    // The verse as the screens show it: from the lamp when there is one (its
    // interpretation stands for the note), otherwise from the entry itself;
    // a missing value is "".
    QString verseRef() const;
    QString verseText() const;
    QString verseNote() const;

    bool operator==(const DevotionalEntry &) const = default;

  private:
    DevotionalEntry() = default;

    Kind m_kind = Kind::Fallback;
    std::optional<LampEntry> m_lamp;
    std::optional<QString> m_ref;
    std::optional<QString> m_text;
    std::optional<QString> m_note;
    QString m_label;
    QString m_title;
};

} // namespace pw
