#pragma once

#include "protocol/result.h"

#include <QByteArray>
#include <QString>

namespace pw {

// Signatures of update packages: Ed25519ph (RFC 8032, section 5.1, empty
// context), as libsodium's multi-part crypto_sign_init/update/final_* make and
// check them. The package is hashed with SHA-512 as it is read, so a package
// of any size is signed and checked in one pass and constant memory, block by
// block between turns of the event loop. Plain Ed25519 would need the whole
// file as one message, twice over when signing. An Ed25519ph signature is not
// an Ed25519 signature of the same bytes: the release tool, the server's
// `release add` and the program all go through this class.
//
// Keys and signatures travel as standard base64. The program holds only the
// public key; the secret key stays with the operator.
class PackageSignature
{
  public:
    struct KeyPair
    {
        QByteArray publicKey; // 32 bytes
        QByteArray secretKey; // 64 bytes: the seed followed by the public key
    };

    static constexpr int publicKeyBytes = 32;
    static constexpr int secretKeyBytes = 64;
    static constexpr int seedBytes = 32;
    static constexpr int signatureBytes = 64;

    [[nodiscard]] static KeyPair generateKeyPair();
    // The key pair of a 32-byte seed (RFC 8032's "secret key"); empty on a wrong size.
    [[nodiscard]] static KeyPair keyPairFromSeed(const QByteArray &seed);

    // Strict base64 of exactly `bytes` bytes; failure otherwise.
    [[nodiscard]] static Result<QByteArray> decodeKey(const QByteArray &base64, int bytes);
    // A secret key as the operator keeps it: base64 of the 64-byte secret key
    // (seed and public key), surrounding white space ignored. 32 bytes are
    // refused: a public key given by mistake would otherwise sign as a seed.
    [[nodiscard]] static Result<QByteArray> decodeSecretKey(const QByteArray &base64);

    // One signing or checking pass over a package, fed block by block.
    class Stream
    {
      public:
        Stream();
        ~Stream();
        Stream(const Stream &) = delete;
        Stream &operator=(const Stream &) = delete;
        void addData(const char *data, qsizetype size);
        void addData(const QByteArray &data) { addData(data.constData(), data.size()); }
        // Each may be called once, at the end. Raw 64-byte secret key, raw
        // 64-byte signature and 32-byte public key.
        [[nodiscard]] QByteArray sign(const QByteArray &secretKey);
        [[nodiscard]] bool verify(const QByteArray &signature, const QByteArray &publicKey);
        // The check as the program makes it: base64 signature and public key,
        // either unusable (empty, not base64, wrong size) refuses the package
        // and says why.
        [[nodiscard]] Status verifyBase64(const QByteArray &signatureBase64, const QByteArray &publicKeyBase64);

      private:
        struct State;
        State *m;
    };
};

// SHA-256 fed block by block, with the lower-case hexadecimal result.
class PackageDigest
{
  public:
    PackageDigest();
    ~PackageDigest();
    PackageDigest(const PackageDigest &) = delete;
    PackageDigest &operator=(const PackageDigest &) = delete;
    void addData(const char *data, qsizetype size);
    void addData(const QByteArray &data) { addData(data.constData(), data.size()); }
    // 64 lower-case hexadecimal digits; call once, at the end.
    [[nodiscard]] QString hex();

    // Whether a computed digest is the announced one: never for an empty
    // announcement; letter case is ignored, white space is not.
    [[nodiscard]] static bool matches(const QString &actual, const QString &expected);

  private:
    struct State;
    State *m;
};

} // namespace pw
