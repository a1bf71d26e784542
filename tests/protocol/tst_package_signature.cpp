// Package signatures as the program, the server and pathwend-release make and
// check them: the RFC 8032 Ed25519ph vector, whole files, and the tool's
// command line with its exit codes.

#include "protocol/package_file.h"
#include "protocol/package_signature.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

using namespace pw;

namespace {

// RFC 8032, section 7.3, "TEST abc" (Ed25519ph, empty context).
const QByteArray kSeed = QByteArray::fromHex("833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42");
// Public half of the key pair that kSeed yields; rfc8032Vector() derives it again and compares,
// and check() uses it as the right key.
const QByteArray kPublic = QByteArray::fromHex("ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf");
const QByteArray kMessage = QByteArray::fromHex("616263");
const QByteArray kSignature = QByteArray::fromHex("98a70222f0b8121aa9d30f813d683f809e462b469c7ff87639499bb94e6dae41"
                                                  "31f85042463c2a355a2003d062adf5aaa10b8c61e636062aaad11c2a26083406");

// Feeds the message to a fresh stream in pieces of at most `block` bytes, then signs. `block` must
// be above zero, or the loop never ends. mid() cuts the last piece short: "abc" with block 2 goes
// in as "ab" and "c".
QByteArray signInBlocks(const QByteArray &message, const QByteArray &secretKey, qsizetype block)
{
    PackageSignature::Stream s;
    for (qsizetype i = 0; i < message.size(); i += block)
        s.addData(message.mid(i, block));
    return s.sign(secretKey);
}

// The checking twin of signInBlocks(). With a block larger than the message the loop runs once and
// the whole message goes in as one piece.
bool verifyInBlocks(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey,
                    qsizetype block)
{
    PackageSignature::Stream s;
    for (qsizetype i = 0; i < message.size(); i += block)
        s.addData(message.mid(i, block));
    return s.verify(signature, publicKey);
}

// Plain Ed25519 (no pre-hash) over the same bytes: another scheme.
QByteArray plainEd25519(const QByteArray &message, const QByteArray &secretKey)
{
    QByteArray sig(crypto_sign_BYTES, Qt::Uninitialized);
    // A detached Ed25519 signature has a fixed length of crypto_sign_BYTES, 64, so no length is
    // asked for. The call reads a 64-byte libsodium secret key, so a bare 32-byte seed must not be
    // passed.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         static_cast<unsigned long long>(message.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return sig;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls check() once for each
// row of check_data(). packageFile() and tool() share m_tmp, so their file names must not clash;
// the folder goes away with the object.
class TestPackageSignature : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;

    // Creates or replaces m_tmp/name and returns its path, or an empty string if the file can't be
    // opened or takes fewer bytes than given. The QFile closes on return, so the data is flushed
    // before the caller hands the path on.
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = m_tmp.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return {};
        return path;
    }

    // Runs pathwend-release and returns its exit code. A failed start, a crash or a run of over 60
    // seconds gives -1, which no test expects, so none of them can pass for a refusal. `out` is
    // filled only once the process has finished.
    static int runTool(const QStringList &args, QByteArray *out = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(PATHWEND_RELEASE), args);
        if (!p.waitForFinished(60000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

  private Q_SLOTS:
    void rfc8032Vector()
    {
        const PackageSignature::KeyPair kp = PackageSignature::keyPairFromSeed(kSeed);
        QCOMPARE(kp.publicKey.toHex(), kPublic.toHex());
        // The same signature whatever the blocks the message comes in.
        for (const qsizetype block : {qsizetype(1), qsizetype(2), qsizetype(3)})
            QCOMPARE(signInBlocks(kMessage, kp.secretKey, block).toHex(), kSignature.toHex());
        // The tools take the 64-byte key as a key file holds it; 32 bytes (a
        // public key given by mistake, or a bare seed) and a damaged key are refused.
        const Result<QByteArray> fromFile = PackageSignature::decodeSecretKey(kp.secretKey.toBase64() + "\n");
        QVERIFY(fromFile.ok());
        QCOMPARE(fromFile.value(), kp.secretKey);
        QVERIFY(!PackageSignature::decodeSecretKey(kSeed.toBase64()).ok());
        QByteArray damaged = kp.secretKey;
        // Byte 40 lies in the second half of the libsodium key, which holds the public key after
        // the 32-byte seed. Length and base64 stay valid, so a refusal has to come from checking
        // the key's contents.
        damaged[40] = char(damaged[40] ^ 1);
        QVERIFY(!PackageSignature::decodeSecretKey(damaged.toBase64()).ok());
    }

    void check_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QByteArray>("publicKey");
        QTest::addColumn<bool>("valid");
        // A well-formed key of the right length, so its row has to fail in the signature check
        // itself.
        const PackageSignature::KeyPair other = PackageSignature::generateKeyPair();
        QByteArray flipped = kSignature;
        // Byte 10 goes from 0x0f to 0x0e; the length stays 64.
        flipped[10] = char(flipped[10] ^ 1);
        QTest::newRow("the vector") << kMessage << kSignature << kPublic << true;
        QTest::newRow("one byte more") << kMessage + 'd' << kSignature << kPublic << false;
        // 'c' is 0x63 and 'b' is 0x62, so only the lowest bit of the last byte differs.
        QTest::newRow("one bit of the message") << QByteArray("abb") << kSignature << kPublic << false;
        QTest::newRow("one bit of the signature") << kMessage << flipped << kPublic << false;
        QTest::newRow("another key") << kMessage << kSignature << other.publicKey << false;
        QTest::newRow("plain Ed25519 of the same bytes")
            << kMessage << plainEd25519(kMessage, PackageSignature::keyPairFromSeed(kSeed).secretKey) << kPublic
            << false;
        QTest::newRow("short signature") << kMessage << kSignature.left(63) << kPublic << false;
    }

    void check()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, signature);
        QFETCH(QByteArray, publicKey);
        QFETCH(bool, valid);
        // The messages are 3 or 4 bytes long: block 1 adds them byte by byte, 1 << 20 in a single
        // piece. Both must agree with the row.
        QCOMPARE(verifyInBlocks(message, signature, publicKey, 1), valid);
        QCOMPARE(verifyInBlocks(message, signature, publicKey, 1 << 20), valid);
        PackageSignature::Stream s;
        s.addData(message);
        QCOMPARE(s.verifyBase64(signature.toBase64(), publicKey.toBase64()).ok(), valid);
    }

    // A file of several read blocks, signed and checked as the server and the
    // program do; a changed byte, another digest or a bad key is refused.
    void packageFile()
    {
        // The odd size, 3145739 bytes, is no multiple of any even block size, so such reads end
        // with a partly filled block.
        QByteArray data(3 * 1024 * 1024 + 11, Qt::Uninitialized);
        // The product alone repeats every 256 bytes; the shifted index changes every 512. Byte 0
        // is 0 and byte 512 is 1, so neighbouring stretches differ.
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char((i * 131) ^ (i >> 9));
        const QString path = writeFile(QStringLiteral("pathwend-30.zip"), data);
        const PackageSignature::KeyPair kp = PackageSignature::generateKeyPair();
        const Result<SignedPackage> made = signPackageFile(path, kp.secretKey.toBase64());
        QVERIFY2(made.ok(), qPrintable(made.error()));
        QCOMPARE(made.value().sizeBytes, data.size());
        QCOMPARE(made.value().sha256, digestPackageFile(path).value().sha256);
        // The fields as the update check carries them, in the order the
        // operator pastes into "latest".
        const QJsonObject json = QJsonDocument::fromJson(made.value().json()).object();
        // QJsonObject returns its keys sorted, so this proves which fields exist but not their
        // order in the text. The indexOf() comparison below covers the order.
        QCOMPARE(json.keys(), (QStringList{"sha256", "signature", "size_bytes"}));
        QCOMPARE(json.value("sha256").toString(),
                 QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()));
        // toInteger() gives 0 for a JSON string, so the size must be written as a number.
        QCOMPARE(json.value("size_bytes").toInteger(), data.size());
        QCOMPARE(json.value("signature").toString(), made.value().signature);
        QVERIFY(made.value().json().indexOf("sha256") < made.value().json().indexOf("size_bytes"));
        const QByteArray sig = made.value().signature.toLatin1();
        const QByteArray pub = kp.publicKey.toBase64();

        QVERIFY(verifyPackageFile(path, made.value().sha256, sig, pub).ok());
        // Hex digits of the digest match in either case.
        QVERIFY(verifyPackageFile(path, made.value().sha256.toUpper(), sig, pub).ok());
        // A good signature does not make up for a wrong digest: when one is given, both must
        // match.
        QVERIFY(!verifyPackageFile(path, QString(64, QLatin1Char('0')), sig, pub).ok());
        QVERIFY(!verifyPackageFile(path, {}, {}, pub).ok());
        // "AAAA" is valid base64 but decodes to 3 bytes, too few for a public key.
        QVERIFY(!verifyPackageFile(path, {}, sig, "AAAA").ok());
        QVERIFY(!verifyPackageFile(path, {}, "not base64!", pub).ok());
        QVERIFY(!verifyPackageFile(m_tmp.filePath(QStringLiteral("missing.zip")), {}, sig, pub).ok());
        QVERIFY(!signPackageFile(path, kp.publicKey.toBase64() + "AAAA").ok()); // 35 bytes: no key
        QVERIFY(!signPackageFile(m_tmp.filePath(QStringLiteral("missing.zip")), kp.secretKey.toBase64()).ok());
        QVERIFY(!signPackageFile(path, kp.publicKey.toBase64()).ok()); // a public key is no secret key
        QVERIFY(!signPackageFile(path, "not base64!").ok());
        QVERIFY(signPackageFile(path, kp.secretKey.toBase64() + "\n").ok()); // as read from a key file
        // Adding 1 always changes the byte, and the file keeps its size, so only its contents can
        // give the change away. It is rewritten under the same name, so `path` now points to the
        // changed file while `sig` and `pub` are still the old ones.
        data[data.size() / 2] = char(data[data.size() / 2] + 1);
        QVERIFY(!writeFile(QStringLiteral("pathwend-30.zip"), data).isEmpty());
        QVERIFY(!verifyPackageFile(path, {}, sig, pub).ok());
    }

    void tool()
    {
        const QString package = writeFile(QStringLiteral("pathwend-31.zip"), QByteArray(70000, 'P'));
        const QString keyFile = m_tmp.filePath(QStringLiteral("release.key"));
        QByteArray out;
        QCOMPARE(runTool({"keygen", "--secret-out", keyFile}, &out), 0);
        QVERIFY(out.startsWith("public_key: "));
        // "public_key: " is 12 characters long; trimmed() drops the line end.
        const QByteArray pub = out.mid(12).trimmed();
        // Only the read bits of group and others are masked out and compared, so the owner's own
        // bits don't matter here.
        QCOMPARE(QFile::permissions(keyFile) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(runTool({"sign", package, "--key", keyFile}, &out), 0);
        // The marker is 14 characters long, and a 64-byte signature takes 88 base64 characters.
        // For the digest below it is 11 and 64 hex digits. Both rely on the tool printing exactly
        // one space after the colon.
        const QByteArray sig = out.mid(out.indexOf("\"signature\": \"") + 14, 88);
        const QString sha = QString::fromLatin1(out.mid(out.indexOf("\"sha256\": \"") + 11, 64));
        // The same size as the signed package, so verify has to notice the contents.
        const QString other = writeFile(QStringLiteral("other.zip"), QByteArray(70000, 'Q'));

        // Exit code 0 means done, 1 that a complete command line was refused for its file, key,
        // signature or digest, and 2 that the command line itself is wrong. So a signature of
        // "%%%" gives 1, while --signature with nothing after it gives 2. Options may come in any
        // order.
        const struct
        {
            QStringList args;
            int exit;
        } cases[] = {
            {{"verify", package, "--public-key", pub, "--signature", sig}, 0},
            {{"verify", package, "--signature", sig, "--public-key", pub, "--sha256", sha}, 0},
            {{"verify", other, "--public-key", pub, "--signature", sig}, 1},
            {{"verify", package, "--public-key", pub, "--signature", sig, "--sha256", QString(64, '0')}, 1},
            {{"verify", package, "--public-key", "AAAA", "--signature", sig}, 1},
            {{"verify", package, "--public-key", pub, "--signature", "%%%"}, 1},
            {{"verify", package, "--public-key", pub}, 2},
            {{"verify", package, "--public-key", pub, "--signature"}, 2},
            {{"verify", "--public-key", pub, "--signature", sig}, 2},
            {{"verify", package, "--public-key", pub, "--signature", sig, "--extra", "x"}, 2},
            {{"sign"}, 2},
            {{"sign", m_tmp.filePath("missing.zip"), "--key", keyFile}, 1},
            {{"frobnicate"}, 2},
            {{}, 2},
        };
        // The first mismatch ends the test, and the joined arguments tell which case it was.
        for (const auto &c : cases)
            QVERIFY2(runTool(c.args) == c.exit, qPrintable(c.args.join(' ')));
    }
};

// Provides main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPackageSignature)
#include "tst_package_signature.moc"
