/*
 * Digests, signs and verifies package files. The three public functions share one block reader,
 * which hands the bytes to the digest and, for signing and verifying, to a signature stream in the
 * same pass. The digest and the signature therefore cover the same bytes, even if the file is
 * replaced later. Errors travel up as text in the Result or Status.
 */
#include "protocol/package_file.h"

#include "protocol/package_signature.h"

#include <QFile>
#include <nlohmann/json.hpp>

#include <functional>

namespace pw {

namespace {

using BlockSink = std::function<void(const char *, qsizetype)>;

// Feeds the file to `consume` in 1 MB blocks; its size, or why it could not be read.
Result<qint64> readBlocks(const QString &path, const BlockSink &consume)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<qint64>::failure(path + QStringLiteral(": ") + file.errorString());
    // Left uninitialized because read() overwrites it and only the n bytes just read are passed
    // on.
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 size = 0;
    while (true) {
        const qint64 n = file.read(block.data(), block.size());
        if (n < 0)
            return Result<qint64>::failure(path + QStringLiteral(": ") + file.errorString());
        if (n == 0)
            break;
        // The pointer is good only during this call, since the next read reuses the block; a sink
        // must copy what it wants to keep.
        consume(block.constData(), qsizetype(n));
        size += n;
    }
    // An empty file ends here too, as a success with size 0.
    return Result<qint64>::success(size);
}

// The file read once into its digest and a signature stream; its size, or
// why it could not be read.
struct ReadPackage
{
    PackageDigest sha;
    PackageSignature::Stream stream;
};
Result<qint64> readPackage(const QString &path, ReadPackage &into)
{
    return readBlocks(path, [&](const char *d, qsizetype n) {
        into.sha.addData(d, n);
        into.stream.addData(d, n);
    });
}

} // namespace

QByteArray SignedPackage::json() const
{
    // The ordered type keeps the fields as inserted; the plain one sorts by name and would put
    // "signature" before "size_bytes".
    nlohmann::ordered_json j;
    j["sha256"] = sha256.toStdString();
    j["size_bytes"] = sizeBytes;
    j["signature"] = signature.toStdString();
    return QByteArray::fromStdString(j.dump(2));
}

Result<SignedPackage> digestPackageFile(const QString &path)
{
    PackageDigest sha;
    const Result<qint64> size = readBlocks(path, [&](const char *d, qsizetype n) { sha.addData(d, n); });
    if (!size)
        return Result<SignedPackage>::failure(size.error());
    // The signature stays empty here, so json() writes it as an empty string.
    SignedPackage out;
    out.sha256 = sha.hex();
    out.sizeBytes = size.value();
    return Result<SignedPackage>::success(out);
}

Result<SignedPackage> signPackageFile(const QString &path, const QByteArray &secretKeyBase64)
{
    using R = Result<SignedPackage>;
    // Decoded before the file is opened, so a bad key fails without reading a large package.
    const Result<QByteArray> key = PackageSignature::decodeSecretKey(secretKeyBase64);
    if (!key)
        return R::failure(key.error());
    ReadPackage read;
    const Result<qint64> size = readPackage(path, read);
    if (!size)
        return R::failure(size.error());
    const QByteArray signature = read.stream.sign(key.value());
    // An empty array is how sign() reports failure.
    if (signature.isEmpty())
        return R::failure(QStringLiteral("signing failed"));
    SignedPackage out;
    out.sha256 = read.sha.hex();
    out.sizeBytes = size.value();
    out.signature = QString::fromLatin1(signature.toBase64());
    return R::success(out);
}

Status verifyPackageFile(const QString &path, const QString &expectedSha256, const QByteArray &signatureBase64,
                         const QByteArray &publicKeyBase64)
{
    ReadPackage read;
    const Result<qint64> size = readPackage(path, read);
    if (!size)
        return Status::failure(size.error());
    // An empty expected digest skips this comparison, and the outcome is then that of the
    // signature check alone. The digest is compared first, so a package failing both is reported
    // as a digest mismatch.
    if (!expectedSha256.isEmpty() && !PackageDigest::matches(read.sha.hex(), expectedSha256))
        return Status::failure(QStringLiteral("the SHA-256 digest does not match"));
    return read.stream.verifyBase64(signatureBase64, publicKeyBase64);
}

} // namespace pw
