/*
 * Builds the three forms of an entry and reads the verse back from wherever that form keeps it:
 * the lamp on weekdays, the entry's own fields otherwise.
 */
#include "devotional_entry.h"

namespace pw {

DevotionalEntry DevotionalEntry::weekday(LampEntry lamp, QString label)
{
    DevotionalEntry e;
    e.m_kind = Kind::Weekday;
    // Has to be read before the next line moves the lamp away.
    e.m_title = lamp.ref();
    e.m_lamp = std::move(lamp);
    e.m_label = std::move(label);
    return e;
}

DevotionalEntry DevotionalEntry::sunday(const SundayVerse &verse)
{
    DevotionalEntry e;
    e.m_kind = Kind::Sunday;
    e.m_ref = verse.ref;
    e.m_text = verse.text;
    e.m_note = verse.note;
    e.m_label = QStringLiteral("周日 · 去线下见面");
    e.m_title = QStringLiteral("周日：去线下，见肢体");
    return e;
}

DevotionalEntry DevotionalEntry::fallback()
{
    DevotionalEntry e;
    e.m_kind = Kind::Fallback;
    e.m_ref = QStringLiteral("诗篇 23:1");
    e.m_text = QStringLiteral("耶和华是我的牧者，我必不至缺乏。");
    e.m_note = QStringLiteral("亮光经文暂未加载，请稍后再来。");
    e.m_label = QString();
    e.m_title = QStringLiteral("今日亮光");
    return e;
}

// In these three getters a lamp decides alone: even when its text is empty, the entry's own field
// is not consulted.
QString DevotionalEntry::verseRef() const { return m_lamp ? m_lamp->ref() : m_ref.value_or(QString()); }
QString DevotionalEntry::verseText() const { return m_lamp ? m_lamp->text() : m_text.value_or(QString()); }
QString DevotionalEntry::verseNote() const { return m_lamp ? m_lamp->interp() : m_note.value_or(QString()); }

} // namespace pw
