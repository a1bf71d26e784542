#include "platform/app_context.h"
#include "protocol/package_signature.h"
#include "protocol/package_file.h"
#include "update/update_service.h"
#include "update/package_verifier.h"

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;

// What the operator's tool signs, the program accepts: one key pair, one
// package, the JSON fields as the update check carries them.
class TestReleaseSigning : public QObject
{
    Q_OBJECT
  private:
    QTemporaryDir m_tmp;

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
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char((i * 131) ^ (i >> 9));
        const QString path = writeFile(QStringLiteral("pathwend-30.zip"), data);
        QVERIFY(!path.isEmpty());

        const Result<SignedPackage> signedPackage = signPackageFile(path, keys.secretKey.toBase64());
        QVERIFY2(signedPackage.ok(), qPrintable(signedPackage.error()));
        const QJsonObject json = QJsonDocument::fromJson(signedPackage.value().json()).object();
        QCOMPARE(json.keys(), (QStringList{"sha256", "signature", "size_bytes"}));
        QCOMPARE(json.value("sha256").toString(),
                 QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(json.value("size_bytes").toInteger(), data.size());
        // The JSON keeps the order the operator pastes into "latest".
        QVERIFY(signedPackage.value().json().indexOf("sha256") < signedPackage.value().json().indexOf("size_bytes"));

        UpdateSetup::current().publicKeyBase64 = keys.publicKey.toBase64();
        const QString signature = json.value("signature").toString();
        QVERIFY(QCoro::waitFor(PackageVerifier::verifySignature(path, signature)));
        QVERIFY(QCoro::waitFor(PackageVerifier::verifySha256(path, json.value("sha256").toString())));

        // Another key pair, or one changed byte, does not verify.
        UpdateSetup::current().publicKeyBase64 = PackageSignature::generateKeyPair().publicKey.toBase64();
        QVERIFY(!QCoro::waitFor(PackageVerifier::verifySignature(path, signature)));
        UpdateSetup::current().publicKeyBase64 = keys.publicKey.toBase64();
        data[data.size() / 2] = char(data[data.size() / 2] + 1);
        QVERIFY(!writeFile(QStringLiteral("pathwend-30.zip"), data).isEmpty());
        QVERIFY(!QCoro::waitFor(PackageVerifier::verifySignature(path, signature)));
    }

    void badInput()
    {
        const auto keys = PackageSignature::generateKeyPair();
        const QString path = writeFile(QStringLiteral("p.zip"), "PK");
        QVERIFY(!signPackageFile(m_tmp.filePath(QStringLiteral("missing.zip")), keys.secretKey.toBase64()).ok());
        QVERIFY(!signPackageFile(path, keys.publicKey.toBase64()).ok()); // a public key is no secret key
        QVERIFY(!signPackageFile(path, "not base64!").ok());
        QVERIFY(signPackageFile(path, keys.secretKey.toBase64() + "\n").ok()); // as read from a key file
        // A built-in key that is not a key refuses every package.
        UpdateSetup::current().publicKeyBase64 = "AAAA";
        const QString sig = signPackageFile(path, keys.secretKey.toBase64()).value().signature;
        QVERIFY(!QCoro::waitFor(PackageVerifier::verifySignature(path, sig)));
    }
};

QTEST_GUILESS_MAIN(TestReleaseSigning)
#include "tst_release_signing.moc"
