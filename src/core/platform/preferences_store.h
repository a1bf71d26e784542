#pragma once

#include "result.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pw {

// The persistent key-value preferences of the reader. Values are typed (text,
// integer, boolean, real) and keys keep their insertion order. The store lives
// in memory and every change is written through to one JSON file with an
// atomic replace, so a crash never leaves half a file behind. With an empty
// file path it is memory only (tests).
//
// Reads of a key stored with another type answer nullopt: a reader asks for
// the type it owns and takes its own default otherwise.
//
// Loading never costs the reader a value:
//  - a value of a type the store does not hold (null, a list, an object, a
//    number beyond the range of a real, a text that is not valid Unicode) is
//    set aside under its own key: readers see the key as holding no value of
//    their type, and the value is written back unchanged with every save
//    until its owner writes the key;
//  - a file that exists but cannot be opened is left untouched; the store
//    works in memory for this run and every write reports that it was not
//    saved;
//  - a key the file holds twice (or two keys whose broken text reads the
//    same) counts with its later value; the earlier one is kept in its place
//    in the file, unseen by readers;
//  - only a file that is not JSON at all (or nests deeper than 64 levels) is
//    moved aside, kept under a new name, and the store starts empty.
//
// The file is private to the reader (0600; a file found wider is narrowed),
// replaced whole on every save and never written through a link.
class PreferencesStore : public QObject
{
    Q_OBJECT
  public:
    explicit PreferencesStore(QString filePath = {}, QObject *parent = nullptr);

    const QString &filePath() const { return m_path; }
    // Why the file cannot be written this run (it could not be opened); empty
    // when the store is working normally.
    const QString &unavailableReason() const { return m_unavailable; }

    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    // A text value as UTF-8 bytes: for large values read and written often
    // (the read map), without a round trip through UTF-16.
    std::optional<QByteArray> getUtf8(const QString &key) const;
    // The value in its stored type (QString, qint64, bool or double); invalid
    // when absent or set aside.
    QVariant value(const QString &key) const;
    // The value as JSON text, a set-aside value included; nullopt when absent.
    std::optional<QByteArray> storedJson(const QString &key) const;

    // Whether the key is present, with a value of any type (set aside or not).
    bool contains(const QString &key) const;
    QStringList keys() const;

    // Each change is written to disk before the call returns. A failed write
    // is logged and returned; the change is kept in memory for this run and
    // the file on disk stays as it was.
    Status setString(const QString &key, const QString &value);
    // Stores a text value given as UTF-8 (invalid sequences become U+FFFD).
    Status setUtf8(const QString &key, const QByteArray &utf8);
    Status setInt(const QString &key, qint64 value);
    Status setBool(const QString &key, bool value);
    Status setDouble(const QString &key, double value);
    // Stores a QVariant of one of the four types; a failure for any other type.
    Status setValue(const QString &key, const QVariant &value);
    Status remove(const QString &key);
    Status clear();

    // Deletes the copies an interrupted save of `filePath` left behind
    // (".<name>.pw-save-XXXXXX", a name only this program makes), when they
    // are older than `before`. Returns how many were removed.
    static int removeStaleSaveCopies(const QString &filePath, const QDateTime &before);
    // When this program started: a save copy older than this belongs to an
    // earlier run.
    static QDateTime processStart();

  Q_SIGNALS:
    void changed(const QString &key);

  private:
    struct Entry
    {
        std::string key;
        nlohmann::json value; // text, integer, boolean or real
        std::string aside;    // non-empty: a value set aside, as JSON text
        std::string rawKey;   // non-empty: the key as the file wrote it (not valid Unicode)
        bool hidden = false;  // an earlier value of a key the file holds twice
    };

    const Entry *find(const QString &key) const;
    Status set(const QString &key, nlohmann::json value);
    void load();
    Status save();
    std::string serialize() const;
    void put(std::string key, nlohmann::json value, std::string aside);
    void putLoaded(std::string key, nlohmann::json value, std::string aside, std::string rawKey);

    QString m_path;
    QString m_unavailable;
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t> m_index;
};

} // namespace pw
