// pathwend-release: signs update packages for the operator.
//
//   pathwend-release keygen [--secret-out FILE]
//       makes a key pair. Prints "public_key: <base64>" (build the program
//       with -DPATHWEND_UPDATE_PUBLIC_KEY=<base64>) and "secret_key: <base64>",
//       or, with --secret-out, writes the secret key to FILE (readable by
//       you only) and prints only the public key.
//   pathwend-release sign PACKAGE [--key FILE]
//       prints the JSON fields "sha256", "size_bytes" and "signature" for the
//       "latest" object of the update check. The secret key (base64) is read
//       from FILE, or else from the environment variable
//       PATHWEND_RELEASE_SECRET_KEY. There is no built-in key.

#include "update/package_signature.h"
#include "update/release_signing.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: pathwend-release keygen [--secret-out FILE]\n"
               "       pathwend-release sign PACKAGE [--key FILE]\n"
               "       (without --key the secret key is taken from PATHWEND_RELEASE_SECRET_KEY)\n",
               stderr);
    return 2;
}

void print(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

int fail(const QString &why)
{
    std::fprintf(stderr, "pathwend-release: %s\n", qPrintable(why));
    return 1;
}

int keygen(const QStringList &args)
{
    QString secretOut;
    if (args.size() == 2 && args.at(0) == QLatin1String("--secret-out"))
        secretOut = args.at(1);
    else if (!args.isEmpty())
        return usage();
    const pw::PackageSignature::KeyPair kp = pw::PackageSignature::generateKeyPair();
    if (kp.publicKey.isEmpty())
        return fail(QStringLiteral("no key pair made (libsodium could not start)"));
    if (!secretOut.isEmpty()) {
        QSaveFile out(secretOut);
        if (!out.open(QIODevice::WriteOnly))
            return fail(secretOut + QStringLiteral(": ") + out.errorString());
        out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        out.write(kp.secretKey.toBase64() + '\n');
        if (!out.commit())
            return fail(secretOut + QStringLiteral(": ") + out.errorString());
    }
    print("public_key: " + kp.publicKey.toBase64());
    if (secretOut.isEmpty())
        print("secret_key: " + kp.secretKey.toBase64());
    return 0;
}

int sign(const QStringList &args)
{
    if (args.size() != 1 && !(args.size() == 3 && args.at(1) == QLatin1String("--key")))
        return usage();
    QByteArray secret;
    if (args.size() == 3) {
        QFile keyFile(args.at(2));
        if (!keyFile.open(QIODevice::ReadOnly))
            return fail(args.at(2) + QStringLiteral(": ") + keyFile.errorString());
        secret = keyFile.readAll().trimmed();
    } else {
        secret = qgetenv("PATHWEND_RELEASE_SECRET_KEY").trimmed();
        if (secret.isEmpty())
            return fail(QStringLiteral("no secret key: give --key FILE or set PATHWEND_RELEASE_SECRET_KEY"));
    }
    const pw::Result<pw::SignedPackage> signedPackage = pw::signPackageFile(args.at(0), secret);
    if (!signedPackage)
        return fail(signedPackage.error());
    print(signedPackage.value().json());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("keygen"))
        return keygen(args);
    if (command == QLatin1String("sign"))
        return sign(args);
    return usage();
}
