#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace pw {

// Ed25519 signatures of update packages (libsodium's multi-part form,
// Ed25519ph: the file is hashed with SHA-512 as it is read, so a package of
// any size is signed and checked in constant memory). Keys and signatures
// travel as standard base64.
//
// The program holds only the public key; the secret key stays with the
// operator's release tool.
class PackageSignature {
public:
    struct KeyPair {
        QByteArray publicKey; // 32 bytes
        QByteArray secretKey; // 64 bytes
    };

    static constexpr int publicKeyBytes = 32;
    static constexpr int secretKeyBytes = 64;
    static constexpr int signatureBytes = 64;

    [[nodiscard]] static KeyPair generateKeyPair();

    // Strict base64 of exactly `bytes` bytes; failure otherwise.
    [[nodiscard]] static Result<QByteArray> decodeKey(const QByteArray &base64, int bytes);

    // One signing or checking pass over a file, fed block by block.
    class Stream {
    public:
        Stream();
        ~Stream();
        Stream(const Stream &) = delete;
        Stream &operator=(const Stream &) = delete;
        void addData(const char *data, qsizetype size);
        // Each may be called once, at the end.
        [[nodiscard]] QByteArray sign(const QByteArray &secretKey);
        [[nodiscard]] bool verify(const QByteArray &signature, const QByteArray &publicKey);

    private:
        struct State;
        State *m;
    };
};

// SHA-256 fed block by block, with the lower-case hexadecimal result.
class PackageDigest {
public:
    PackageDigest();
    ~PackageDigest();
    PackageDigest(const PackageDigest &) = delete;
    PackageDigest &operator=(const PackageDigest &) = delete;
    void addData(const char *data, qsizetype size);
    // 64 lower-case hexadecimal digits; call once, at the end.
    [[nodiscard]] QString hex();

private:
    struct State;
    State *m;
};

} // namespace pw
