#pragma once

#include "platform/result.h"
#include "protocol/package_signature.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <functional>

namespace pw {

// Checks a downloaded package against the digest and the signature its offer
// announced, reading the file in blocks between turns of the event loop.
class PackageVerifier
{
  public:
    // False for an empty expected digest; letter case is ignored, white space is not.
    static QCoro::Task<bool> verifySha256(QString file, QString expected);
    [[nodiscard]] static bool _digestMatches(const QString &actual, const QString &expected);
    // 64 lower-case hexadecimal digits; the file is read in blocks.
    static QCoro::Task<Result<QString>> sha256Of(QString file);
    // Whether `signatureBase64` is the package's signature under the built-in
    // key. False without a key, a signature, or a readable file.
    static QCoro::Task<bool> verifySignature(QString file, QString signatureBase64);
    // Whether this build checks signatures (a public key was built in).
    [[nodiscard]] static bool signatureRequired();
    // The end of a signature check over bytes already fed to `stream`.
    [[nodiscard]] static bool _signatureMatches(PackageSignature::Stream &stream, const QString &signatureBase64);
    // The file read once for both: its digest must match `sha256` and, when
    // this build checks signatures, `signatureBase64` must be its signature.
    static QCoro::Task<bool> verifyPackage(QString file, QString sha256, QString signatureBase64);

  private:
    // Callers pass a named sink, never a lambda written inside the co_await
    // expression: g++ 12 destroys such a temporary twice.
    using BlockSink = std::function<void(const char *, qsizetype)>;
    // Feeds the file to `consume` block by block, letting the event loop run
    // between blocks so the window stays responsive.
    static QCoro::Task<Status> _readBlocks(QString file, BlockSink consume);
};

} // namespace pw
