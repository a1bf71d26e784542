#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace pw {

// The record of finished sections: key stage id + "." + section id, value the
// milliseconds since 1970 of the last mark. Keys keep the order in which they
// were first added; marking a key again replaces its value in place.
//
// Stored as compact JSON text, one integer per key: {"stage_03.3.1":1718000000000}.
// The same text travels through the sync as the value of the entry "read_map"
// (a JSON string), and the server merges it with merge().
class ReadMap
{
  public:
    // The most sections one map holds after a merge: far above the handbook's
    // few hundred, low enough that a hostile peer cannot grow an account's map
    // without bound. What a merge would add beyond it is dropped.
    static constexpr qsizetype kMaxSections = 4096;
    // The longest section key (UTF-8 bytes) a sync value may carry.
    static constexpr qsizetype kMaxKeyBytes = 128;

    struct Entry
    {
        QString key;
        qint64 ms = 0;
        bool operator==(const Entry &) const = default;
    };

    // nullopt when the text is not a JSON object whose values are all numbers.
    // A value with a fraction is cut to its integer part (toward zero); a
    // number beyond the 64-bit range is held at its limit. A key given twice
    // keeps its first place and its last value.
    static std::optional<ReadMap> decode(const QByteArray &utf8);
    QByteArray encode() const;

    // The "value" of the sync entry "read_map": the map's JSON text as a JSON
    // string ("{\"stage_01.1.1\":1718000000000}" with its quotes).
    static std::optional<ReadMap> fromSyncValue(const QByteArray &jsonValue);
    QByteArray toSyncValue() const;

    static QString keyFor(const QString &stageId, const QString &sectionId)
    {
        return stageId + QLatin1Char('.') + sectionId;
    }

    // Adds the key at the end, or replaces its value where it stands.
    void mark(const QString &key, qint64 ms);
    // Takes in another map section by section: a key it lacks is added at the
    // end (in the other map's order) while the map holds fewer than
    // kMaxSections, a key both hold keeps the later time. Never removes a key
    // or moves a time back. Linear in the two sizes. Answers how many keys
    // changed; `dropped` (when given) how many of `other` the cap kept out.
    qsizetype mergeLater(const ReadMap &other, qsizetype *dropped = nullptr);
    void reserve(qsizetype n);
    bool contains(const QString &key) const { return m_index.contains(key); }
    std::optional<qint64> value(const QString &key) const;

    const QList<Entry> &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    bool operator==(const ReadMap &other) const { return m_entries == other.m_entries; }

  private:
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

// The server's merge of two stored "read_map" sync values: the later time per
// section, at most ReadMap::kMaxSections sections. nullopt when `incoming` is
// not a readable value, holds more than kMaxSections sections or a key that
// is empty or longer than kMaxKeyBytes. An unreadable `existing` counts as
// empty; one from before the cap keeps its first kMaxSections sections.
[[nodiscard]] std::optional<QByteArray> mergeReadMapSyncValues(const QByteArray &existing, const QByteArray &incoming);

} // namespace pw
