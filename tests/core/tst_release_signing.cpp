/*
 * Signs a package with a freshly made key pair and checks that the program's verifier accepts it,
 * and that it refuses a wrong key, a changed file or an unusable key. Each test writes its package
 * to a temporary folder, signs it with signPackageFile and puts a public key into
 * UpdateSetup::current(), against which the signature is checked. That setup is shared by the
 * whole process, so cleanup() resets it after each test.
 */
#include "platform/app_context.h"
#include "protocol/package_signature.h"
#include "protocol/package_file.h"
#include "update/update_setup.h"
#include "update/package_verifier.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;

// What the operator's tool signs, the program accepts: one key pair, one
// package, checked by the program's own verifier.
class TestReleaseSigning : public QObject
{
    Q_OBJECT
  private:
    QTemporaryDir m_tmp;

    // Returns the full path, or an empty string when the open or the write fails, so callers test
    // for empty. A second call with the same name replaces the file's content.
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = m_tmp.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return {};
        return path;
    }

  private Q_SLOTS:
    void init() { AppContext::install(AppContext::makeLocal()); }
    void cleanup() { UpdateSetup::current() = UpdateSetup{}; }

    void signedPackageVerifies()
    {
        const auto keys = PackageSignature::generateKeyPair();
        QByteArray data(5 * 1024 * 1024 + 7, Qt::Uninitialized);
        // i * 131 alone repeats every 256 bytes; i >> 9 changes the pattern from one 512-byte
        // stretch to the next.
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char((i * 131) ^ (i >> 9));
        const QString path = writeFile(QStringLiteral("pathwend-30.zip"), data);
        QVERIFY(!path.isEmpty());

        // The operator's tool makes the fields (their form: tst_package_signature).
        const Result<SignedPackage> signedPackage = signPackageFile(path, keys.secretKey.toBase64());
        QVERIFY2(signedPackage.ok(), qPrintable(signedPackage.error()));

        UpdateSetup::current().publicKeyBase64 = keys.publicKey.toBase64();
        const QString signature = signedPackage.value().signature;
        QVERIFY(QCoro::waitFor(PackageVerifier::verifySignature(path, signature)));
        QVERIFY(QCoro::waitFor(PackageVerifier::verifySha256(path, signedPackage.value().sha256)));
        QVERIFY(QCoro::waitFor(PackageVerifier::verifyPackage(path, signedPackage.value().sha256, signature)));

        // Another key pair, or one changed byte, does not verify.
        UpdateSetup::current().publicKeyBase64 = PackageSignature::generateKeyPair().publicKey.toBase64();
        QVERIFY(!QCoro::waitFor(PackageVerifier::verifySignature(path, signature)));
        UpdateSetup::current().publicKeyBase64 = keys.publicKey.toBase64();
        data[data.size() / 2] = char(data[data.size() / 2] + 1);
        // Same name, so path now holds the changed bytes while signature still belongs to the old
        // ones. The right key is back in place, so only the byte can cause the refusal.
        QVERIFY(!writeFile(QStringLiteral("pathwend-30.zip"), data).isEmpty());
        QVERIFY(!QCoro::waitFor(PackageVerifier::verifySignature(path, signature)));
    }

    void badBuiltInKey()
    {
        const auto keys = PackageSignature::generateKeyPair();
        const QString path = writeFile(QStringLiteral("p.zip"), "PK");
        // A built-in key that is not a key refuses every package.
        UpdateSetup::current().publicKeyBase64 = "AAAA";
        const QString sig = signPackageFile(path, keys.secretKey.toBase64()).value().signature;
        QVERIFY(!QCoro::waitFor(PackageVerifier::verifySignature(path, sig)));
    }
};

QTEST_GUILESS_MAIN(TestReleaseSigning)
#include "tst_release_signing.moc"
