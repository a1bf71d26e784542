/*
 * Runs the one-shot operator commands directly on the database and the releases folder, without
 * contacting a running server. Each command parses its options, opens its own database connection,
 * works through a Store and prints plain text, with tabs between columns. They share an exit code
 * convention: 0 for done, 2 for a command line that cannot be used, 1 for work that failed.
 * Publishing also handles files, and stores its row last, once the package has been read, checked
 * and put in place.
 */
#include "operator_commands.h"

#include "api.h"
#include "command_line.h"
#include "protocol/package_file.h"
#include "store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace cli;

// Nothing is written until the package has been digested and any requested signature check has
// passed. The file is copied before the row is stored, so a release is not recorded for a file
// that could not be copied. If storing the row fails, the copy stays; a second run finds the same
// content there and carries on.
int releaseAdd(const QStringList &args)
{
    QCommandLineParser p;
    p.setApplicationDescription("Publish a release: FILE is copied into the releases folder and"
                                " served by the server, unless --url names where it is served.");
    addCommonOptions(p);
    p.addPositionalArgument("file", "The package (ZIP).");
    p.addOption({"platform", "Platform (default windows).", "platform", "windows"});
    p.addOption({"version-code", "Version code (integer).", "code"});
    p.addOption({"version-name", "Version name shown to readers.", "name"});
    p.addOption({"notes", "Release notes.", "text"});
    p.addOption({"force", "Every installation older than this release must update."});
    p.addOption({"sign-key",
                 "File holding the base64 Ed25519 secret key to sign with"
                 " (Ed25519ph, as pathwend-release signs).",
                 "file"});
    p.addOption({"signature", "A base64 signature made by pathwend-release sign.", "base64"});
    p.addOption({"public-key", "Base64 public key: the signature must verify against it.", "base64"});
    p.addOption({"url", "External download URL (the file is still read for digest and size).", "url"});
    p.addOption({"replace", "Replace a release with the same platform and version code."});
    if (!parse(p, args, "release add"))
        return 2;

    const QStringList files = p.positionalArguments();
    bool okCode = false;
    const qint64 code = p.value("version-code").toLongLong(&okCode);
    // A missing version code fails the number conversion just as a malformed one does, so okCode
    // covers both. Zero and negative codes are refused too.
    if (files.size() != 1 || !okCode || code <= 0 || p.value("version-name").isEmpty()) {
        err() << "pathwend-server release add: needs FILE, --version-code N and --version-name S" << Qt::endl;
        return 2;
    }
    const QString file = files.first();
    Release r;
    r.platform = p.value("platform");
    r.versionCode = code;
    r.versionName = p.value("version-name");
    r.notes = p.value("notes");
    r.forced = p.isSet("force");
    r.createdAt = QDateTime::currentMSecsSinceEpoch();
    // The same code as the program's check: Ed25519ph over the package's bytes.
    pw::Result<pw::SignedPackage> described;
    if (p.isSet("sign-key")) {
        QFile keyFile(p.value("sign-key"));
        // An unreadable key file is turned into a failed result, so the single check below reports
        // it along with signing and digest errors.
        described = keyFile.open(QIODevice::ReadOnly)
                        ? pw::signPackageFile(file, keyFile.readAll())
                        : pw::Result<pw::SignedPackage>::failure(QStringLiteral("cannot read the key file"));
    } else {
        described = pw::digestPackageFile(file);
    }
    if (!described) {
        err() << "pathwend-server release add: " << described.error() << Qt::endl;
        return 1;
    }
    r.sha256 = described.value().sha256;
    r.sizeBytes = described.value().sizeBytes;
    r.signature = described.value().signature;
    // With both options given, --sign-key wins and --signature is ignored. Trimming removes the
    // line break that often comes with a pasted signature.
    if (!p.isSet("sign-key") && p.isSet("signature"))
        r.signature = p.value("signature").trimmed();
    // Checks whichever signature was chosen above, made here or passed in, against the digest that
    // will be stored.
    if (p.isSet("public-key")) {
        const pw::Status checked =
            pw::verifyPackageFile(file, r.sha256, r.signature.toLatin1(), p.value("public-key").toLatin1());
        if (!checked) {
            err() << "pathwend-server release add: the signature does not verify with --public-key (" << checked.error()
                  << ")" << Qt::endl;
            return 1;
        }
    }

    // A release has either a URL or a file name, not both; releaseList() relies on this when it
    // chooses what to print.
    if (p.isSet("url")) {
        r.url = p.value("url");
    } else {
        // Only the last part of the path is kept: build/app.zip is published as app.zip.
        r.fileName = QFileInfo(file).fileName();
        const QDir dir(p.value("releases"));
        if (!dir.exists() && !QDir().mkpath(dir.path())) {
            err() << "pathwend-server release add: cannot create " << dir.path() << Qt::endl;
            return 1;
        }
        const QString target = dir.filePath(r.fileName);
        // Canonical paths resolve links and "..", so a package that already lies in the releases
        // folder is recognised and not copied onto itself. A target that does not exist yet has an
        // empty canonical path, which differs from the source's, so the copy goes ahead.
        if (QFileInfo(target).canonicalFilePath() != QFileInfo(file).canonicalFilePath()) {
            if (QFileInfo::exists(target)) {
                // The same name with the same digest needs no copy. Different content is refused
                // even with --replace, because an earlier release may still name this file and its
                // stored digest would no longer match.
                const pw::Result<pw::SignedPackage> existing = pw::digestPackageFile(target);
                if (!existing || existing.value().sha256 != r.sha256) {
                    err() << "pathwend-server release add: " << target
                          << " exists with other content; rename the package" << Qt::endl;
                    return 1;
                }
            } else if (!QFile::copy(file, target)) {
                err() << "pathwend-server release add: cannot copy into " << target << Qt::endl;
                return 1;
            }
        }
    }

    std::unique_ptr<Database> db = openDatabase(p);
    if (!db)
        return 1;
    Store store(*db);
    QString error;
    if (!store.addRelease(r, p.isSet("replace"), &error)) {
        err() << "pathwend-server release add: " << error
              << " (a release with this platform and version code exists? use --replace)" << Qt::endl;
        return 1;
    }
    out() << "release " << r.platform << ' ' << r.versionCode << " (" << r.versionName << ") sha256 " << r.sha256
          << " size " << r.sizeBytes << (r.signature.isEmpty() ? "" : " signed") << (r.forced ? " forced" : "")
          << Qt::endl;
    return 0;
}

// Prints one release a line in eight columns. Words such as "-" and "unsigned" fill the flag
// columns, so none is empty when a script splits at the tabs. The last column is the server's
// package path, or the external URL for a release without a file name.
int releaseList(const QStringList &args)
{
    QCommandLineParser p;
    addCommonOptions(p);
    if (!parse(p, args, "release list"))
        return 2;
    std::unique_ptr<Database> db = openDatabase(p);
    if (!db)
        return 1;
    Store store(*db);
    QList<Release> releases;
    if (!store.listReleases(&releases))
        return 1;
    for (const Release &r : releases)
        out() << r.platform << '\t' << r.versionCode << '\t' << r.versionName << '\t' << (r.forced ? "forced" : "-")
              << '\t' << (r.signature.isEmpty() ? "unsigned" : "signed") << '\t' << r.sizeBytes << '\t' << r.sha256
              << '\t' << (r.fileName.isEmpty() ? r.url : Api::packagePath(r.fileName)) << Qt::endl;
    return 0;
}

int accounts(const QString &sub, const QStringList &args)
{
    QCommandLineParser p;
    addCommonOptions(p);
    // Positional arguments declared here only feed the help text, which is why two ids can share
    // one entry. Their number is checked in each branch below.
    if (sub == "link")
        p.addPositionalArgument("device_id other_device_id", "Two device ids.");
    if (sub == "delete")
        p.addPositionalArgument("id", "An account id or a device id.");
    if (!parse(p, args, "accounts " + sub))
        return 2;
    std::unique_ptr<Database> db = openDatabase(p);
    if (!db)
        return 1;
    Store store(*db);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QStringList pos = p.positionalArguments();

    if (sub == "list") {
        QList<AccountRow> rows;
        if (!store.listAccounts(&rows))
            return 1;
        out() << "account\tcreated\tdevices\tlast_seen\tentries\treports" << Qt::endl;
        for (const AccountRow &a : rows)
            out() << a.id << '\t' << isoTime(a.createdAt) << '\t' << a.devices << '\t' << isoTime(a.lastSeenAt) << '\t'
                  << a.entries << '\t' << a.reports << Qt::endl;
        return 0;
    }
    if (sub == "link") {
        if (pos.size() != 2 || pos[0] == pos[1]) {
            err() << "pathwend-server accounts link: needs two different device ids" << Qt::endl;
            return 2;
        }
        // A device not seen yet gets its account now, so a reader can be linked before the first login.
        std::optional<QString> account;
        // Both devices are registered in one transaction, so a failure on the second does not
        // leave the first behind. The store is given hashes, not the ids as typed. The first
        // device's account is kept as the one the second is joined to.
        bool ok = inTransaction(*db, [&] {
            account = store.ensureDevice(Store::hashDeviceId(pos[0]), now);
            return account && store.ensureDevice(Store::hashDeviceId(pos[1]), now);
        });
        // The account may be empty when the transaction failed, so it is dereferenced only when ok
        // is true.
        const LinkResult result =
            ok ? store.linkDevice(*account, Store::hashDeviceId(pos[1]), now) : LinkResult::Failed;
        if (result == LinkResult::Failed) {
            err() << "pathwend-server accounts link: " << db->lastError() << Qt::endl;
            return 1;
        }
        if (result == LinkResult::TooLarge) {
            err() << "pathwend-server accounts link: the joined entries would exceed what one account may hold"
                  << Qt::endl;
            return 1;
        }
        // Linking a pair that is already joined also succeeds, so the command can be repeated.
        out() << (result == LinkResult::Linked ? "linked into account " : "already in account ") << *account
              << Qt::endl;
        return 0;
    }
    if (sub == "delete") {
        if (pos.size() != 1) {
            err() << "pathwend-server accounts delete: needs an account id or a device id" << Qt::endl;
            return 2;
        }
        QList<AccountRow> rows;
        if (!store.listAccounts(&rows))
            return 1;
        QString account;
        // The argument is compared with the account ids first and only then hashed and looked up
        // as a device id, so an account id wins if it could be read as both. Given a device id,
        // the whole account goes, with any other devices linked to it.
        for (const AccountRow &a : rows)
            if (a.id == pos[0])
                account = a.id;
        if (account.isEmpty()) {
            bool failed = false;
            account = store.accountOfDevice(Store::hashDeviceId(pos[0]), &failed).value_or(QString());
        }
        if (account.isEmpty()) {
            err() << "pathwend-server accounts delete: no such account or device" << Qt::endl;
            return 1;
        }
        if (!store.deleteAccount(account, now))
            return 1;
        out() << "deleted account " << account << Qt::endl;
        return 0;
    }
    // Reached only with an unknown subcommand, after the options were parsed and the database
    // opened.
    err() << "pathwend-server accounts: list, link or delete" << Qt::endl;
    return 2;
}

int stats(const QStringList &args)
{
    QCommandLineParser p;
    addCommonOptions(p);
    if (!parse(p, args, "stats"))
        return 2;
    std::unique_ptr<Database> db = openDatabase(p);
    if (!db)
        return 1;
    Store store(*db);
    Stats s;
    qint64 deletions = 0;
    // The week is the last 604,800,000 ms, that is 7 * 24 * 3600 * 1000, counted back from now and
    // not from a calendar day. Both queries must succeed before anything is printed, so the output
    // is never partial because one of them failed.
    if (!store.stats(QDateTime::currentMSecsSinceEpoch() - 604'800'000LL, &s) || !store.deletionCount(&deletions))
        return 1;
    out() << "readers\t" << s.readers << Qt::endl
          << "readers active this week\t" << s.activeReadersWeek << Qt::endl
          << "sections read this week\t" << s.sectionsWeek << Qt::endl
          << "deleted devices\t" << deletions << Qt::endl;
    // One line for each stage the store returned, so the number of lines varies with the data,
    // after the four fixed ones.
    for (const auto &[stage, count] : s.perStage)
        out() << stage << '\t' << count << Qt::endl;
    return 0;
}
