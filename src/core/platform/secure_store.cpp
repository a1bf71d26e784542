#include "secure_store.h"

#include <QCoro/QCoroSignal>
#include "logging.h"
#include "preferences_store.h"

#include <QTimer>
#include <qt6keychain/keychain.h>

namespace pw {

QCoro::Task<SecureStore::ReadResult> MemorySecureStore::read(QString key)
{
    if (failReads)
        co_return ReadResult::failure(QStringLiteral("secure store read failed for %1").arg(key));
    auto it = values.constFind(key);
    if (it == values.constEnd())
        co_return ReadResult::success(std::nullopt);
    co_return ReadResult::success(*it);
}

QCoro::Task<Status> MemorySecureStore::write(QString key, QString value)
{
    ++writeCount;
    if (failWrites)
        co_return Status::failure(QStringLiteral("secure store write failed for %1").arg(key));
    values.insert(key, value);
    co_return Status::success();
}

QCoro::Task<Status> MemorySecureStore::remove(QString key)
{
    if (failWrites)
        co_return Status::failure(QStringLiteral("secure store removal failed for %1").arg(key));
    values.remove(key);
    co_return Status::success();
}

namespace {

struct JobResult
{
    bool finished = false; // false: timed out
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

// Runs a keychain job with a time-out. A job that times out is left to finish
// on its own (it deletes itself); its answer is ignored.
QCoro::Task<JobResult> runJob(QKeychain::Job *job, int timeoutMs)
{
    job->setAutoDelete(true);
    QPointer<QKeychain::Job> guard(job);
    QTimer::singleShot(0, job, [job] { job->start(); });
    const auto done = co_await qCoro(job, &QKeychain::Job::finished, std::chrono::milliseconds(timeoutMs));
    JobResult r;
    if (!done || !guard) {
        if (guard)
            QObject::disconnect(job, nullptr, nullptr, nullptr);
        co_return r;
    }
    r.finished = true;
    r.error = job->error();
    if (auto *rj = qobject_cast<QKeychain::ReadPasswordJob *>(job))
        r.text = rj->textData();
    co_return r;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(Options options, QObject *parent) : QObject(parent), m_opt(std::move(options))
{
    // The fallback file follows the preferences' rules: loaded once, a value
    // it cannot use kept, an unparsable file moved aside (never overwritten),
    // saved private to the reader and never through a link.
    if (!m_opt.fallbackFile.isEmpty())
        m_file = std::make_unique<PreferencesStore>(m_opt.fallbackFile);
}

KeychainSecureStore::~KeychainSecureStore() = default;

QCoro::Task<bool> KeychainSecureStore::available()
{
    if (m_probe == ProbeState::Probing)
        co_await qCoro(this, &KeychainSecureStore::probeFinished);
    if (m_probe != ProbeState::NotProbed)
        co_return m_probe == ProbeState::Available;

    m_probe = ProbeState::Probing;
    auto *job = new QKeychain::ReadPasswordJob(m_opt.service);
    job->setKey(QStringLiteral("__probe__"));
    const JobResult r = co_await runJob(job, m_opt.probeTimeoutMs);
    const bool ok = r.finished && (r.error == QKeychain::NoError || r.error == QKeychain::EntryNotFound);
    // An answer that there is no service differs from a keychain that did not
    // answer (locked, waiting for a prompt): that one may hold our values.
    m_noService = r.finished && (r.error == QKeychain::NoBackendAvailable || r.error == QKeychain::NotImplemented ||
                                 r.error == QKeychain::OtherError);
    if (!ok) {
        qCDebug(lcPlatform).noquote() << "Keychain not available"
                                      << (r.finished ? QStringLiteral("(error %1)").arg(int(r.error))
                                                     : QStringLiteral("(timed out)"))
                                      << "- using the fallback store for this run";
    }
    m_probe = ok ? ProbeState::Available : ProbeState::Unavailable;
    if (ok)
        co_await migrateFallbackFile();
    Q_EMIT probeFinished();
    co_return ok;
}

QCoro::Task<void> KeychainSecureStore::migrateFallbackFile()
{
    if (m_opt.fallbackFile.isEmpty())
        co_return;
    const auto values = loadFallbackFile();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const Status moved = co_await keychainWrite(it.key(), it.value());
        if (!moved) {
            qCDebug(lcPlatform).noquote() << "Keychain write failed for" << it.key() << "- kept in the fallback file";
            // A keychain that let one write time out takes none this run:
            // the rest stay in the file for the next start to move.
            if (m_writeTimedOut)
                break;
            continue;
        }
        const Status dropped = fallbackWrite(it.key(), std::nullopt);
        if (!dropped)
            qCDebug(lcPlatform).noquote()
                << "Moved" << it.key()
                << "into the keychain but could not remove it from the fallback file:" << dropped.error();
    }
}

QCoro::Task<Status> KeychainSecureStore::keychainWrite(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_opt.service);
    job->setKey(key);
    job->setTextData(value);
    const JobResult r = co_await runJob(job, m_opt.jobTimeoutMs);
    if (!r.finished) {
        m_writeTimedOut = true;
        co_return Status::failure(QStringLiteral("keychain write timed out for %1").arg(key));
    }
    if (r.error != QKeychain::NoError)
        co_return Status::failure(QStringLiteral("keychain write failed for %1 (error %2)").arg(key).arg(int(r.error)));
    co_return Status::success();
}

QCoro::Task<SecureStore::ReadResult> KeychainSecureStore::read(QString key)
{
    // A value the fallback holds is the latest one: answered at once, without
    // waiting for the keychain to be probed (the theme is read so before the
    // first frame).
    if (inFile(key)) {
        const auto values = loadFallbackFile();
        if (const auto it = values.constFind(key); it != values.constEnd())
            co_return ReadResult::success(*it);
    } else if (m_memory.contains(key)) {
        co_return ReadResult::success(m_memory.value(key));
    }
    const bool keychain = co_await available();
    // Looked at again: a write may have fallen back while the probe ran.
    if (inFile(key)) {
        const auto values = loadFallbackFile();
        const auto it = values.constFind(key);
        if (it != values.constEnd())
            co_return ReadResult::success(*it);
    } else if (m_memory.contains(key)) {
        co_return ReadResult::success(m_memory.value(key));
    }
    if (!keychain) {
        if (m_noService || !inFile(key))
            co_return ReadResult::success(std::nullopt);
        co_return ReadResult::failure(QStringLiteral("the keychain did not answer; %1 cannot be read").arg(key));
    }
    auto *job = new QKeychain::ReadPasswordJob(m_opt.service);
    job->setKey(key);
    const JobResult r = co_await runJob(job, m_opt.jobTimeoutMs);
    if (r.finished && r.error == QKeychain::EntryNotFound)
        co_return ReadResult::success(std::nullopt);
    if (!r.finished || r.error != QKeychain::NoError) {
        qCDebug(lcPlatform).noquote() << "Keychain read failed for" << key;
        co_return ReadResult::failure(
            r.finished ? QStringLiteral("keychain read failed for %1 (error %2)").arg(key).arg(int(r.error))
                       : QStringLiteral("keychain read timed out for %1").arg(key));
    }
    co_return ReadResult::success(r.text);
}

QCoro::Task<Status> KeychainSecureStore::write(QString key, QString value)
{
    if (!co_await available() || m_writeTimedOut)
        co_return fallbackWrite(key, value);
    const Status stored = co_await keychainWrite(key, value);
    if (stored) {
        // An older value left in the fallback would win over this one.
        if (inFile(key) && loadFallbackFile().contains(key))
            co_return fallbackWrite(key, std::nullopt);
        m_memory.remove(key);
        co_return stored;
    }
    // A keychain that takes no writes (a keyring waiting to be unlocked) must
    // not cost the value: keep it in the fallback and say so once.
    if (!m_fellBack.contains(key)) {
        m_fellBack.insert(key);
        qCDebug(lcPlatform).noquote() << "Keychain write failed for" << key;
        qCDebug(lcPlatform).noquote() << "Value of" << key << "kept in the fallback store (" + stored.error() + ")";
    }
    co_return fallbackWrite(key, value);
}

QCoro::Task<Status> KeychainSecureStore::remove(QString key)
{
    const bool keychain = co_await available();
    Status fallback = Status::success();
    if (inFile(key) ? loadFallbackFile().contains(key) : m_memory.contains(key))
        fallback = fallbackWrite(key, std::nullopt);
    if (!keychain)
        co_return fallback;
    auto *job = new QKeychain::DeletePasswordJob(m_opt.service);
    job->setKey(key);
    const JobResult r = co_await runJob(job, m_opt.jobTimeoutMs);
    if (!(r.finished && (r.error == QKeychain::NoError || r.error == QKeychain::EntryNotFound)))
        co_return Status::failure(QStringLiteral("keychain removal failed for %1").arg(key));
    co_return fallback;
}

QHash<QString, QString> KeychainSecureStore::loadFallbackFile() const
{
    QHash<QString, QString> out;
    if (!m_file)
        return out;
    for (const QString &key : m_opt.fileKeys) {
        if (const auto v = m_file->getString(key))
            out.insert(key, *v);
    }
    return out;
}

Status KeychainSecureStore::fallbackWrite(const QString &key, const std::optional<QString> &value)
{
    if (!inFile(key)) {
        // Secrets stay in memory for this run only.
        if (value)
            m_memory.insert(key, *value);
        else
            m_memory.remove(key);
        return Status::success();
    }
    const Status saved = value ? m_file->setString(key, *value) : m_file->remove(key);
    if (!saved) {
        qCDebug(lcPlatform).noquote() << "Cannot write the secure fallback file:" << saved.error();
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(m_opt.fallbackFile, saved.error()));
    }
    return Status::success();
}

} // namespace pw
