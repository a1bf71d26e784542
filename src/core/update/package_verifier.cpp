#include "package_verifier.h"

#include "platform/logging.h"
#include "update/update_setup.h"

#include <QFile>
#include <QCoro/QCoroTimer>
#include <chrono>

namespace pw {

namespace {

constexpr qsizetype kReadBlock = 1 << 20;   // bytes read at once while hashing
constexpr qsizetype kYieldEvery = 16 << 20; // bytes between two turns of the event loop

} // namespace

QCoro::Task<Status> PackageVerifier::_readBlocks(QString path, BlockSink consume)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return Status::failure(QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString());
    QByteArray block(kReadBlock, Qt::Uninitialized);
    qsizetype sinceYield = 0;
    while (true) {
        const qint64 n = file.read(block.data(), block.size());
        if (n < 0)
            co_return Status::failure(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                                      file.errorString());
        if (n == 0)
            break;
        consume(block.constData(), qsizetype(n));
        sinceYield += n;
        if (sinceYield >= kYieldEvery) {
            sinceYield = 0;
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        }
    }
    co_return Status::success();
}

QCoro::Task<Result<QString>> PackageVerifier::sha256Of(QString file)
{
    // libsodium's SHA-256 runs about twice as fast here as QCryptographicHash;
    // for a package of a few hundred MB that is seconds of waiting.
    PackageDigest digest;
    const BlockSink feed = [&](const char *data, qsizetype n) { digest.addData(data, n); };
    const Status read = co_await _readBlocks(file, feed);
    if (!read)
        co_return Result<QString>::failure(read.error());
    co_return Result<QString>::success(digest.hex());
}

QCoro::Task<bool> PackageVerifier::verifySha256(QString file, QString expected)
{
    // A package without an announced digest is never installed.
    if (expected.isEmpty())
        co_return false;
    const Result<QString> actual = co_await sha256Of(file);
    if (!actual) {
        qCDebug(lcUpdate).noquote() << "Digest not computed:" << actual.error();
        co_return false;
    }
    co_return _digestMatches(actual.value(), expected);
}

bool PackageVerifier::_digestMatches(const QString &actual, const QString &expected)
{
    // A package without an announced digest is never installed.
    return PackageDigest::matches(actual, expected);
}

QCoro::Task<bool> PackageVerifier::verifySignature(QString file, QString signatureBase64)
{
    PackageSignature::Stream stream;
    const BlockSink feed = [&](const char *data, qsizetype n) { stream.addData(data, n); };
    const Status read = co_await _readBlocks(file, feed);
    if (!read) {
        qCDebug(lcUpdate).noquote() << "Signature not checked:" << read.error();
        co_return false;
    }
    co_return _signatureMatches(stream, signatureBase64);
}

bool PackageVerifier::_signatureMatches(PackageSignature::Stream &stream, const QString &signatureBase64)
{
    // The same check as the operator's `pathwend-release verify`.
    const Status checked = stream.verifyBase64(signatureBase64.toLatin1(), UpdateSetup::current().publicKeyBase64);
    if (!checked)
        qCDebug(lcUpdate).noquote() << "Package signature refused:" << checked.error();
    return checked.ok();
}

bool PackageVerifier::signatureRequired() { return !UpdateSetup::current().publicKeyBase64.trimmed().isEmpty(); }

QCoro::Task<bool> PackageVerifier::verifyPackage(QString file, QString sha256, QString signatureBase64)
{
    // The file as it lies on disk, read once for both the digest and the
    // signature. (Hashing while downloading was tried: the single thread then
    // reads the socket less often and the transfer itself slows down more
    // than the second pass costs.)
    PackageDigest digest;
    const bool checkSignature = signatureRequired();
    PackageSignature::Stream signer;
    const BlockSink feed = [&](const char *data, qsizetype n) {
        digest.addData(data, n);
        if (checkSignature)
            signer.addData(data, n);
    };
    const Status read = co_await _readBlocks(file, feed);
    if (!read)
        qCDebug(lcUpdate).noquote() << "Package not read:" << read.error();
    bool good = read.ok() && _digestMatches(digest.hex(), sha256);
    if (good && checkSignature)
        good = _signatureMatches(signer, signatureBase64);
    co_return good;
}

} // namespace pw
