// pathwend-release: keys and signatures of update packages for the operator.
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
//   pathwend-release verify PACKAGE --public-key B64 --signature B64 [--sha256 HEX]
//       checks a package as the program does before installing it.
//
// Exit status: 0 done (verify: the package is good), 1 failed (verify: the
// package is refused), 2 a usage error.

#include "protocol/package_file.h"
#include "protocol/package_signature.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace {

constexpr int kUsage = 2;

int usage()
{
    std::fputs("usage: pathwend-release keygen [--secret-out FILE]\n"
               "       pathwend-release sign PACKAGE [--key FILE]\n"
               "       pathwend-release verify PACKAGE --public-key B64 --signature B64 [--sha256 HEX]\n"
               "       (without --key the secret key is taken from PATHWEND_RELEASE_SECRET_KEY)\n",
               stderr);
    return kUsage;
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

// "--name value" pairs after the positional arguments; false on anything else
// (an unknown name, a name given twice, a name without a value).
bool options(const QStringList &args, const QStringList &names, QHash<QString, QString> *out)
{
    for (qsizetype i = 0; i < args.size(); i += 2) {
        if (!names.contains(args.at(i)) || i + 1 >= args.size() || out->contains(args.at(i)))
            return false;
        out->insert(args.at(i), args.at(i + 1));
    }
    return true;
}

int keygen(const QStringList &args)
{
    QHash<QString, QString> opts;
    if (!options(args, {QStringLiteral("--secret-out")}, &opts))
        return usage();
    const QString secretOut = opts.value(QStringLiteral("--secret-out"));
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

int sign(QStringList args)
{
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        return usage();
    const QString package = args.takeFirst();
    QHash<QString, QString> opts;
    if (!options(args, {QStringLiteral("--key")}, &opts))
        return usage();
    QByteArray secret;
    if (opts.contains(QStringLiteral("--key"))) {
        QFile keyFile(opts.value(QStringLiteral("--key")));
        if (!keyFile.open(QIODevice::ReadOnly))
            return fail(keyFile.fileName() + QStringLiteral(": ") + keyFile.errorString());
        secret = keyFile.readAll().trimmed();
    } else {
        secret = qgetenv("PATHWEND_RELEASE_SECRET_KEY").trimmed();
        if (secret.isEmpty())
            return fail(QStringLiteral("no secret key: give --key FILE or set PATHWEND_RELEASE_SECRET_KEY"));
    }
    const pw::Result<pw::SignedPackage> signedPackage = pw::signPackageFile(package, secret);
    if (!signedPackage)
        return fail(signedPackage.error());
    print(signedPackage.value().json());
    return 0;
}

int verify(QStringList args)
{
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        return usage();
    const QString package = args.takeFirst();
    QHash<QString, QString> opts;
    const QString publicKey = QStringLiteral("--public-key"), signature = QStringLiteral("--signature"),
                  sha256 = QStringLiteral("--sha256");
    if (!options(args, {publicKey, signature, sha256}, &opts) || !opts.contains(publicKey) || !opts.contains(signature))
        return usage();
    const pw::Status checked = pw::verifyPackageFile(package, opts.value(sha256), opts.value(signature).toLatin1(),
                                                     opts.value(publicKey).toLatin1());
    if (!checked) {
        std::fprintf(stderr, "pathwend-release: refused: %s\n", qPrintable(checked.error()));
        return 1;
    }
    print("valid");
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
    if (command == QLatin1String("verify"))
        return verify(args);
    return usage();
}
