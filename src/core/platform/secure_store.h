#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

namespace pw {

// A small store of texts protected by the platform. Reads answer nullopt when
// the key is absent or cannot be read; writes answer whether the value is now
// stored.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

// Memory only; for tests (and the last resort for secrets when the platform
// has no keychain). A test can make writes fail.
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    QHash<QString, QString> values;
    bool failWrites = false;
    int writeCount = 0;
};

// The platform keychain (service "Pathwend") through QtKeychain.
//
// A missing or locked keyring must never hang the app: every job has a
// time-out, and the keychain is probed once per run. When the probe fails the
// store falls back for the rest of the run:
//  - keys in `fileKeys` (not secrets: "dark_mode", "device_id") go to a JSON
//    file readable by the user only (0600);
//  - every other key ("auth_token") is kept in memory for this run and never
//    written to disk.
class KeychainSecureStore final : public QObject, public SecureStore {
    Q_OBJECT
public:
    struct Options {
        QString service = QStringLiteral("Pathwend");
        QString fallbackFile;        // empty: no file fallback, memory only
        QSet<QString> fileKeys = {QStringLiteral("dark_mode"), QStringLiteral("device_id")};
        int jobTimeoutMs = 3000;
        int probeTimeoutMs = 2000;
    };

    explicit KeychainSecureStore(Options options, QObject *parent = nullptr);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    // Probes once; later calls return the kept answer.
    QCoro::Task<bool> available();
    enum class ProbeState { NotProbed, Probing, Available, Unavailable };
    ProbeState probeState() const { return m_probe; }

Q_SIGNALS:
    void probeFinished();

private:
    std::optional<QString> fallbackRead(const QString &key) const;
    bool fallbackWrite(const QString &key, const std::optional<QString> &value);
    QHash<QString, QString> loadFallbackFile() const;

    Options m_opt;
    ProbeState m_probe = ProbeState::NotProbed;
    QHash<QString, QString> m_memory;
};

} // namespace pw
