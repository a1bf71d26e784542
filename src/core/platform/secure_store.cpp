#include "secure_store.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace pw {

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    auto it = values.constFind(key);
    if (it == values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<bool> MemorySecureStore::write(QString key, QString value)
{
    ++writeCount;
    if (failWrites)
        co_return false;
    values.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemorySecureStore::remove(QString key)
{
    if (failWrites)
        co_return false;
    values.remove(key);
    co_return true;
}

namespace {

struct JobResult {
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

KeychainSecureStore::KeychainSecureStore(Options options, QObject *parent)
    : QObject(parent), m_opt(std::move(options))
{
}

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
    m_probe = ok ? ProbeState::Available : ProbeState::Unavailable;
    if (!ok) {
        qDebug().noquote() << "Keychain not available"
                           << (r.finished ? QStringLiteral("(error %1)").arg(int(r.error)) : QStringLiteral("(timed out)"))
                           << "- using the fallback store for this run";
    }
    Q_EMIT probeFinished();
    co_return ok;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    if (!co_await available())
        co_return fallbackRead(key);
    auto *job = new QKeychain::ReadPasswordJob(m_opt.service);
    job->setKey(key);
    const JobResult r = co_await runJob(job, m_opt.jobTimeoutMs);
    if (!r.finished || r.error != QKeychain::NoError) {
        if (!r.finished || r.error != QKeychain::EntryNotFound)
            qDebug().noquote() << "Keychain read failed for" << key;
        co_return std::nullopt;
    }
    co_return r.text;
}

QCoro::Task<bool> KeychainSecureStore::write(QString key, QString value)
{
    if (!co_await available())
        co_return fallbackWrite(key, value);
    auto *job = new QKeychain::WritePasswordJob(m_opt.service);
    job->setKey(key);
    job->setTextData(value);
    const JobResult r = co_await runJob(job, m_opt.jobTimeoutMs);
    const bool ok = r.finished && r.error == QKeychain::NoError;
    if (!ok)
        qDebug().noquote() << "Keychain write failed for" << key;
    co_return ok;
}

QCoro::Task<bool> KeychainSecureStore::remove(QString key)
{
    if (!co_await available())
        co_return fallbackWrite(key, std::nullopt);
    auto *job = new QKeychain::DeletePasswordJob(m_opt.service);
    job->setKey(key);
    const JobResult r = co_await runJob(job, m_opt.jobTimeoutMs);
    co_return r.finished && (r.error == QKeychain::NoError || r.error == QKeychain::EntryNotFound);
}

QHash<QString, QString> KeychainSecureStore::loadFallbackFile() const
{
    QHash<QString, QString> out;
    QFile f(m_opt.fallbackFile);
    if (m_opt.fallbackFile.isEmpty() || !f.open(QIODevice::ReadOnly))
        return out;
    const QJsonObject obj = QJsonDocument::fromJson(f.readAll()).object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (it.value().isString() && m_opt.fileKeys.contains(it.key()))
            out.insert(it.key(), it.value().toString());
    }
    return out;
}

std::optional<QString> KeychainSecureStore::fallbackRead(const QString &key) const
{
    if (m_opt.fileKeys.contains(key) && !m_opt.fallbackFile.isEmpty()) {
        const auto values = loadFallbackFile();
        auto it = values.constFind(key);
        if (it == values.constEnd())
            return std::nullopt;
        return *it;
    }
    auto it = m_memory.constFind(key);
    if (it == m_memory.constEnd())
        return std::nullopt;
    return *it;
}

bool KeychainSecureStore::fallbackWrite(const QString &key, const std::optional<QString> &value)
{
    if (!m_opt.fileKeys.contains(key) || m_opt.fallbackFile.isEmpty()) {
        // Secrets stay in memory for this run only.
        if (value)
            m_memory.insert(key, *value);
        else
            m_memory.remove(key);
        return true;
    }
    auto values = loadFallbackFile();
    if (value)
        values.insert(key, *value);
    else
        values.remove(key);
    QJsonObject obj;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        obj.insert(it.key(), it.value());
    QDir().mkpath(QFileInfo(m_opt.fallbackFile).absolutePath());
    QSaveFile f(m_opt.fallbackFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QJsonDocument(obj).toJson(QJsonDocument::Compact));
    if (!f.commit())
        return false;
    QFile::setPermissions(m_opt.fallbackFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace pw
