/*
 * Wraps libsodium's multi-part Ed25519ph signing and its SHA-256 so that a package can be fed in
 * blocks of differing sizes. Keys given as base64 are decoded and checked for length first,
 * because libsodium takes raw pointers without sizes. A Stream runs through construction,
 * addData() calls and one closing sign() or verify(), and its `ok` flag carries an earlier failure
 * to that closing call. PackageDigest follows the same order without such a flag. Both own their
 * hash state through a pointer and free it in the destructor.
 */
#include "protocol/package_signature.h"

#include <sodium.h>

namespace pw {

namespace {

// libsodium must be set up once before use; later calls are cheap no-ops.
bool sodiumReady()
{
    // sodium_init() answers 0 the first time, 1 when the library was already set up and -1 on
    // failure, so both 0 and 1 count as ready. The static keeps the first answer: a failure is not
    // tried again.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The header spells these sizes as plain numbers, so its users need not include sodium.h. The
// build stops here if they differ from the library's.
static_assert(PackageSignature::publicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(PackageSignature::secretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(PackageSignature::signatureBytes == crypto_sign_BYTES);

const unsigned char *bytes(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

} // namespace

PackageSignature::KeyPair PackageSignature::generateKeyPair()
{
    KeyPair kp;
    // Without libsodium both arrays stay empty, which is how a caller can tell failure from a key
    // pair.
    if (!sodiumReady())
        return kp;
    // The arrays need their full size first: libsodium writes through the bare pointers and cannot
    // grow them.
    kp.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    kp.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(kp.publicKey.data()),
                        reinterpret_cast<unsigned char *>(kp.secretKey.data()));
    return kp;
}

PackageSignature::KeyPair PackageSignature::keyPairFromSeed(const QByteArray &seed)
{
    KeyPair kp;
    // The size is checked here because the call below reads 32 bytes from the seed whatever its
    // length.
    if (!sodiumReady() || seed.size() != crypto_sign_SEEDBYTES)
        return kp;
    kp.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    kp.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char *>(kp.publicKey.data()),
                             reinterpret_cast<unsigned char *>(kp.secretKey.data()), bytes(seed));
    return kp;
}

Result<QByteArray> PackageSignature::decodeSecretKey(const QByteArray &base64)
{
    // By default Qt skips characters that are not base64, so a mistyped key could decode to other
    // bytes; the flag turns that into a failure.
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return Result<QByteArray>::failure(QStringLiteral("the secret key is not base64"));
    if (decoded.decoded.size() == publicKeyBytes)
        return Result<QByteArray>::failure(
            QStringLiteral("32 bytes is a public key (or a bare seed), not the 64-byte secret key that "
                           "pathwend-release keygen writes"));
    if (decoded.decoded.size() != secretKeyBytes)
        return Result<QByteArray>::failure(
            QStringLiteral("the secret key has %1 bytes where 64 are expected").arg(decoded.decoded.size()));
    // The seed and the public key it carries must belong together: a damaged
    // key would sign packages no program accepts.
    if (keyPairFromSeed(decoded.decoded.left(seedBytes)).secretKey != decoded.decoded)
        return Result<QByteArray>::failure(QStringLiteral("the secret key is damaged (its two halves do not match)"));
    return Result<QByteArray>::success(decoded.decoded);
}

Result<QByteArray> PackageSignature::decodeKey(const QByteArray &base64, int size)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return Result<QByteArray>::failure(QStringLiteral("not base64"));
    if (decoded.decoded.size() != size)
        return Result<QByteArray>::failure(
            QStringLiteral("%1 bytes where %2 are expected").arg(decoded.decoded.size()).arg(size));
    return Result<QByteArray>::success(decoded.decoded);
}

struct PackageSignature::Stream::State
{
    crypto_sign_state state;
    // True from a successful start until an update fails or the state is used up by sign() or
    // verify().
    bool ok = false;
};

PackageSignature::Stream::Stream() : m(new State) { m->ok = sodiumReady() && crypto_sign_init(&m->state) == 0; }

PackageSignature::Stream::~Stream()
{
    // Overwrites the hash state before the memory goes back to the heap; delete alone would leave
    // its bytes there.
    sodium_memzero(&m->state, sizeof m->state);
    delete m;
}

void PackageSignature::Stream::addData(const char *data, qsizetype size)
{
    // One failed update clears `ok` for good, so a signature is never made over a package with a
    // block missing. The size test also keeps a negative size from turning into a huge unsigned
    // one.
    if (m->ok && size > 0)
        m->ok = crypto_sign_update(&m->state, reinterpret_cast<const unsigned char *>(data),
                                   static_cast<unsigned long long>(size)) == 0;
}

QByteArray PackageSignature::Stream::sign(const QByteArray &secretKey)
{
    if (!m->ok || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    // Needs no initial fill, as the call below writes all 64 bytes; the null argument declines the
    // length it could report.
    QByteArray sig(crypto_sign_BYTES, Qt::Uninitialized);
    if (crypto_sign_final_create(&m->state, reinterpret_cast<unsigned char *>(sig.data()), nullptr, bytes(secretKey)) !=
        0)
        return {};
    // The final step has consumed the state: later blocks are ignored, and a second sign() or
    // verify() fails.
    m->ok = false;
    return sig;
}

bool PackageSignature::Stream::verify(const QByteArray &signature, const QByteArray &publicKey)
{
    if (!m->ok || signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    // Cleared before the check, so the stream is used up whether or not the signature matches.
    m->ok = false;
    // crypto_sign_final_verify takes a non-const signature pointer.
    QByteArray sig = signature;
    return crypto_sign_final_verify(&m->state, reinterpret_cast<unsigned char *>(sig.data()), bytes(publicKey)) == 0;
}

Status PackageSignature::Stream::verifyBase64(const QByteArray &signatureBase64, const QByteArray &publicKeyBase64)
{
    // The key is looked at first, so when both are missing the message names the key.
    const Result<QByteArray> key = decodeKey(publicKeyBase64, publicKeyBytes);
    if (!key)
        return Status::failure(QStringLiteral("no usable public key: ") + key.error());
    // Gives a missing signature its own message instead of "0 bytes where 64 are expected".
    if (signatureBase64.trimmed().isEmpty())
        return Status::failure(QStringLiteral("no signature"));
    const Result<QByteArray> signature = decodeKey(signatureBase64, signatureBytes);
    if (!signature)
        return Status::failure(QStringLiteral("unusable signature: ") + signature.error());
    if (!verify(signature.value(), key.value()))
        return Status::failure(QStringLiteral("the signature does not match"));
    return Status::success();
}

struct PackageDigest::State
{
    crypto_hash_sha256_state state;
};

PackageDigest::PackageDigest() : m(new State)
{
    sodiumReady();
    crypto_hash_sha256_init(&m->state);
}

PackageDigest::~PackageDigest() { delete m; }

void PackageDigest::addData(const char *data, qsizetype size)
{
    if (size > 0)
        crypto_hash_sha256_update(&m->state, reinterpret_cast<const unsigned char *>(data),
                                  static_cast<unsigned long long>(size));
}

QString PackageDigest::hex()
{
    unsigned char out[crypto_hash_sha256_BYTES];
    // Finishes the state and writes 32 raw bytes, which toHex() turns into 64 digits.
    crypto_hash_sha256_final(&m->state, out);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}

bool PackageDigest::matches(const QString &actual, const QString &expected)
{
    return !expected.isEmpty() && actual.compare(expected, Qt::CaseInsensitive) == 0;
}

} // namespace pw
