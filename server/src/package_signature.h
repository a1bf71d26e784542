#pragma once
// Ed25519 detached signatures of release packages (libsodium), base64 coded,
// as the app checks them against the public key built into it.

#include <QByteArray>
#include <QString>

#include <optional>

// `secretKeyBase64`: the 64-byte libsodium secret key or its 32-byte seed.
[[nodiscard]] std::optional<QByteArray> signFile(const QString &path, const QByteArray &secretKeyBase64,
                                                 QString *error);
[[nodiscard]] bool verifyFileSignature(const QString &path, const QByteArray &signatureBase64,
                                       const QByteArray &publicKeyBase64);
// SHA-256 (lower-case hex) and size of a file, read as a stream.
[[nodiscard]] bool digestFile(const QString &path, QString *sha256, qint64 *size);
