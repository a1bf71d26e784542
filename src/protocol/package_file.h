#pragma once

#include "protocol/result.h"

#include <QByteArray>
#include <QString>

namespace pw {

// What the operator publishes for one package: the fields of the update
// check's "latest" that let the program check it.
struct SignedPackage
{
    QString sha256; // 64 lower-case hexadecimal digits
    qint64 sizeBytes = 0;
    QString signature; // base64 Ed25519ph signature (see PackageSignature); empty when unsigned

    // {"sha256": ..., "size_bytes": ..., "signature": ...}, UTF-8, indented.
    QByteArray json() const;
};

// Digest and size of a package, read once in blocks.
[[nodiscard]] Result<SignedPackage> digestPackageFile(const QString &path);

// Digest, size and signature of a package, read once in blocks, signed with
// the secret key (base64 of the 64-byte key).
[[nodiscard]] Result<SignedPackage> signPackageFile(const QString &path, const QByteArray &secretKeyBase64);

// The program's check of a package file: its SHA-256 is `expectedSha256`
// (skipped when that is empty) and `signatureBase64` is its signature under
// `publicKeyBase64`. Says why when it is not.
[[nodiscard]] Status verifyPackageFile(const QString &path, const QString &expectedSha256,
                                       const QByteArray &signatureBase64, const QByteArray &publicKeyBase64);

} // namespace pw
