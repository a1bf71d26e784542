#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

namespace pw {

// What an update check found. Immutable once built: the dialogs and the
// installer only read it. The default value is the "no update" answer.
class UpdateInfo
{
    Q_GADGET
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool force READ force CONSTANT)
    Q_PROPERTY(QString versionName READ versionName CONSTANT)
    Q_PROPERTY(QString releaseNotes READ releaseNotes CONSTANT)
    Q_PROPERTY(QString downloadUrl READ downloadUrl CONSTANT)
    Q_PROPERTY(QString sha256 READ sha256 CONSTANT)
  public:
    struct Fields
    {
        bool available = false;
        bool force = false;
        QString versionName;
        std::optional<qint64> versionCode;
        QString downloadUrl; // already absolute (or empty)
        QString releaseNotes;
        std::optional<qint64> sizeBytes;
        QString serverApiBase;
        QString sha256;    // hexadecimal digest of the package, as announced
        QString signature; // base64 Ed25519ph signature of the package, as announced
    };

    UpdateInfo() = default;
    explicit UpdateInfo(Fields fields) : m(std::move(fields)) {}

    bool available() const { return m.available; }
    bool force() const { return m.force; }
    const QString &versionName() const { return m.versionName; }
    std::optional<qint64> versionCode() const { return m.versionCode; }
    const QString &downloadUrl() const { return m.downloadUrl; }
    const QString &releaseNotes() const { return m.releaseNotes; }
    std::optional<qint64> sizeBytes() const { return m.sizeBytes; }
    const QString &serverApiBase() const { return m.serverApiBase; }
    const QString &sha256() const { return m.sha256; }
    const QString &signature() const { return m.signature; }

    friend bool operator==(const UpdateInfo &a, const UpdateInfo &b)
    {
        return a.m.available == b.m.available && a.m.force == b.m.force && a.m.versionName == b.m.versionName &&
               a.m.versionCode == b.m.versionCode && a.m.downloadUrl == b.m.downloadUrl &&
               a.m.releaseNotes == b.m.releaseNotes && a.m.sizeBytes == b.m.sizeBytes &&
               a.m.serverApiBase == b.m.serverApiBase && a.m.sha256 == b.m.sha256 && a.m.signature == b.m.signature;
    }

  private:
    Fields m;
};

} // namespace pw

Q_DECLARE_METATYPE(pw::UpdateInfo)
