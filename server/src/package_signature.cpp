/*
 * Signs and checks whole files with libsodium and computes their SHA-256. signFile and
 * verifyFileSignature both decode base64 keys, check the decoded lengths and hand the file's
 * mapped bytes to the one-shot Ed25519 calls, so a signature made by the first passes the second
 * when the keys match. digestFile is separate: it streams the file and needs neither a key nor
 * libsodium.
 */
#include "package_signature.h"

#include <QCryptographicHash>
#include <QFile>

#include <sodium.h>

namespace {

// The whole file as one message (Ed25519 is not streamed), mapped rather than read.
struct MappedFile {
  QFile file;
  const unsigned char *data = nullptr;
  qint64 size = 0;
  // After construction a null `data` means the file could not be opened or mapped. An empty file
  // has nothing to map, so it points at a static byte with size 0 and can still be signed and
  // verified.
  explicit MappedFile(const QString &path) : file(path) {
    if (!file.open(QIODevice::ReadOnly)) return;
    size = file.size();
    static const unsigned char empty = 0;
    data = size == 0 ? &empty : file.map(0, size);
  }
};

}  // namespace

std::optional<QByteArray> signFile(const QString &path, const QByteArray &secretKeyBase64,
                                   QString *error) {
  if (sodium_init() < 0) {
    *error = QStringLiteral("libsodium could not start");
    return std::nullopt;
  }
  const QByteArray raw = QByteArray::fromBase64(secretKeyBase64.trimmed());
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  // A 32-byte seed is expanded into the 64-byte secret key; a 64-byte key is used as it stands.
  if (raw.size() == crypto_sign_SEEDBYTES) {
    crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char *>(raw.constData()));
  } else if (raw.size() == crypto_sign_SECRETKEYBYTES) {
    memcpy(sk, raw.constData(), sizeof sk);
  } else {
    *error = QStringLiteral("the signing key is not a base64 Ed25519 secret key (32 or 64 bytes)");
    return std::nullopt;
  }
  MappedFile f(path);
  if (!f.data) {
    *error = QStringLiteral("cannot read %1").arg(path);
    // Each way out after the key is filled wipes it from the stack.
    sodium_memzero(sk, sizeof sk);
    return std::nullopt;
  }
  QByteArray sig(crypto_sign_BYTES, Qt::Uninitialized);
  crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr, f.data,
                       static_cast<unsigned long long>(f.size), sk);
  sodium_memzero(sk, sizeof sk);
  return sig.toBase64();
}

bool verifyFileSignature(const QString &path, const QByteArray &signatureBase64,
                         const QByteArray &publicKeyBase64) {
  if (sodium_init() < 0) return false;
  const QByteArray sig = QByteArray::fromBase64(signatureBase64.trimmed());
  const QByteArray pk = QByteArray::fromBase64(publicKeyBase64.trimmed());
  // libsodium reads fixed lengths from both pointers, so a short decoded value must be turned away
  // before the call.
  if (sig.size() != crypto_sign_BYTES || pk.size() != crypto_sign_PUBLICKEYBYTES) return false;
  MappedFile f(path);
  if (!f.data) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(sig.constData()), f.data,
                                     static_cast<unsigned long long>(f.size),
                                     reinterpret_cast<const unsigned char *>(pk.constData())) == 0;
}

bool digestFile(const QString &path, QString *sha256, qint64 *size) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return false;
  *sha256 = QString::fromLatin1(hash.result().toHex());
  *size = file.size();
  return true;
}
