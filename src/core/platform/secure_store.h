#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include "protocol/pref_keys.h"
#include "result.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace pw {

class PreferencesStore;

// A small store of texts protected by the platform. A read answers the value,
// nullopt when the key is certainly absent, or a failure when the store could
// not tell (an error or a time-out): a caller must never take a failed read
// for "absent". Writes answer whether the value is now stored.
class SecureStore
{
  public:
    using ReadResult = Result<std::optional<QString>>;
    virtual ~SecureStore() = default;
    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    virtual QCoro::Task<Status> write(QString key, QString value) = 0;
    virtual QCoro::Task<Status> remove(QString key) = 0;
};

// Memory only; for tests (and the last resort for secrets when the platform
// has no keychain). A test can make reads and writes fail.
class MemorySecureStore final : public SecureStore
{
  public:
    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<Status> write(QString key, QString value) override;
    QCoro::Task<Status> remove(QString key) override;

    QHash<QString, QString> values;
    bool failWrites = false;
    bool failReads = false;
    int writeCount = 0;
};

// The platform keychain (service "Pathwend") through QtKeychain.
//
// A missing or locked keyring must never hang the app: every job has a
// time-out, and the keychain is probed once per run. Where the keychain does
// not take a value (the probe failed, or a write failed or timed out) the
// store falls back for that value:
//  - keys in `fileKeys` (not secrets: "dark_mode", "device_id") go to a JSON
//    file kept by the preferences' rules: readable by the user only (0600),
//    never written through a link, an unparsable one moved aside and kept;
//  - every other key ("auth_token") is kept in memory for this run and never
//    written to disk.
// A value in the fallback file is always the latest written, so it wins over
// the keychain; once the keychain answers, file values move into it and leave
// the file. A keychain that did not answer (time-out, locked, error) makes a
// read of a key it may hold a failure, never "absent"; only a platform without
// any keychain service counts as holding nothing.
class KeychainSecureStore final : public QObject, public SecureStore
{
    Q_OBJECT
  public:
    struct Options
    {
        QString service = QStringLiteral("Pathwend");
        QString fallbackFile; // empty: no file fallback, memory only
        QSet<QString> fileKeys = {QLatin1String(keys::kDarkMode), QLatin1String(keys::kDeviceId)};
        int jobTimeoutMs = 3000;
        int probeTimeoutMs = 2000;
    };

    explicit KeychainSecureStore(Options options, QObject *parent = nullptr);
    ~KeychainSecureStore() override;

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<Status> write(QString key, QString value) override;
    QCoro::Task<Status> remove(QString key) override;

    // Probes once; later calls return the kept answer.
    QCoro::Task<bool> available();
    enum class ProbeState
    {
        NotProbed,
        Probing,
        Available,
        Unavailable
    };
    ProbeState probeState() const { return m_probe; }

  Q_SIGNALS:
    void probeFinished();

  private:
    bool inFile(const QString &key) const { return m_opt.fileKeys.contains(key) && m_file; }
    Status fallbackWrite(const QString &key, const std::optional<QString> &value);
    QHash<QString, QString> loadFallbackFile() const;
    // Moves the fallback file's values into the keychain (once it answers).
    QCoro::Task<void> migrateFallbackFile();
    QCoro::Task<Status> keychainWrite(QString key, QString value);

    Options m_opt;
    std::unique_ptr<PreferencesStore> m_file; // the fallback file; null without one
    ProbeState m_probe = ProbeState::NotProbed;
    // The probe found no keychain service at all (rather than one that did
    // not answer): nothing can be stored there, so a key not in the fallback
    // is absent.
    bool m_noService = false;
    QHash<QString, QString> m_memory;
    QSet<QString> m_fellBack; // keys whose keychain write failed this run (said once)
    // A keychain write ran out of time (a keyring waiting for an unlock nobody
    // gives): later writes of this run go to the fallback without waiting again.
    bool m_writeTimedOut = false;
};

} // namespace pw
