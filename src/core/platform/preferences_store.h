#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <optional>

namespace pw {

// The persistent key-value preferences of the reader. Values are typed (text,
// integer, boolean, real) and keys keep their insertion order. The store lives
// in memory and every change is written through to one JSON file with an
// atomic replace, so a crash never leaves half a file behind. With an empty
// file path it is memory only (tests).
//
// Reads of a key stored with another type answer nullopt: a reader asks for
// the type it owns and takes its own default otherwise.
class PreferencesStore : public QObject {
    Q_OBJECT
public:
    explicit PreferencesStore(QString filePath = {}, QObject *parent = nullptr);

    const QString &filePath() const { return m_path; }

    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    // A text value as UTF-8 bytes: for large values read and written often
    // (the read map), without a round trip through UTF-16.
    std::optional<QByteArray> getUtf8(const QString &key) const;
    // The value in its stored type (QString, qint64, bool or double); invalid when absent.
    QVariant value(const QString &key) const;

    bool contains(const QString &key) const;
    QStringList keys() const;

    // Each change is written to disk before the call returns; false when the
    // write failed (the change is kept in memory for this run).
    bool setString(const QString &key, const QString &value);
    // Stores a text value given as UTF-8 (invalid sequences become U+FFFD).
    bool setUtf8(const QString &key, const QByteArray &utf8);
    bool setInt(const QString &key, qint64 value);
    bool setBool(const QString &key, bool value);
    bool setDouble(const QString &key, double value);
    // Stores a QVariant of one of the four types; false for any other type.
    bool setValue(const QString &key, const QVariant &value);
    bool remove(const QString &key);
    bool clear();

Q_SIGNALS:
    void changed(const QString &key);

private:
    bool set(const QString &key, nlohmann::ordered_json value);
    void load();
    bool save();

    QString m_path;
    nlohmann::ordered_json m_values = nlohmann::ordered_json::object();
};

} // namespace pw
