/*
 * Produces the digest, size and signature published for one package. A single read loop feeds both
 * hashes and the byte count, so all three describe the same bytes. The secret key is decoded
 * before the file is opened, so a malformed key fails without reading the package.
 */
#include "release_signing.h"

#include "update/package_signature.h"

#include <QFile>
#include <nlohmann/json.hpp>

namespace pw {

QByteArray SignedPackage::json() const
{
    // The ordered variant keeps the insertion order; plain nlohmann::json would sort the keys and
    // put "signature" before "size_bytes".
    nlohmann::ordered_json j;
    j["sha256"] = sha256.toStdString();
    j["size_bytes"] = sizeBytes;
    j["signature"] = signature.toStdString();
    return QByteArray::fromStdString(j.dump(2));
}

Result<SignedPackage> signPackageFile(const QString &path, const QByteArray &secretKeyBase64)
{
    using R = Result<SignedPackage>;
    const Result<QByteArray> key = PackageSignature::decodeKey(secretKeyBase64, PackageSignature::secretKeyBytes);
    if (!key)
        return R::failure(QStringLiteral("secret key: ") + key.error());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return R::failure(path + QStringLiteral(": ") + file.errorString());

    PackageDigest sha;
    PackageSignature::Stream signer;
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 size = 0;
    while (true) {
        const qint64 n = file.read(block.data(), block.size());
        if (n < 0)
            return R::failure(path + QStringLiteral(": ") + file.errorString());
        if (n == 0)
            break;
        // Only the n bytes just read count: the last block is usually shorter, and the buffer's
        // tail holds older data.
        sha.addData(block.constData(), qsizetype(n));
        signer.addData(block.constData(), qsizetype(n));
        size += n;
    }
    const QByteArray signature = signer.sign(key.value());
    if (signature.isEmpty())
        return R::failure(QStringLiteral("signing failed"));
    SignedPackage out;
    out.sha256 = sha.hex();
    out.sizeBytes = size;
    out.signature = QString::fromLatin1(signature.toBase64());
    return R::success(out);
}

} // namespace pw
