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
class ReadMap {
public:
    struct Entry {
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

    static QString keyFor(const QString &stageId, const QString &sectionId)
    {
        return stageId + QLatin1Char('.') + sectionId;
    }

    // Adds the key at the end, or replaces its value where it stands.
    void mark(const QString &key, qint64 ms);
    // Takes in another map section by section: a key it lacks is added at the
    // end (in the other map's order), a key both hold keeps the later time.
    // Never removes a key or moves a time back. Answers how many keys changed.
    qsizetype mergeLater(const ReadMap &other);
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

} // namespace pw
