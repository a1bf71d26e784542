#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace pw {

// What the operator's release tool publishes for one package: the fields of
// "latest" that let the program check it.
struct SignedPackage {
    QString sha256;    // 64 lower-case hexadecimal digits
    qint64 sizeBytes = 0;
    QString signature; // base64 Ed25519ph signature (see PackageSignature)

    // {"sha256": ..., "size_bytes": ..., "signature": ...}, UTF-8, indented.
    QByteArray json() const;
};

// Reads the package once, in blocks, and signs it with the secret key
// (standard base64 of 64 bytes).
[[nodiscard]] Result<SignedPackage> signPackageFile(const QString &path, const QByteArray &secretKeyBase64);

} // namespace pw
