/*
 * Drives KeychainSecureStore with no reachable keychain and checks its fallback: what is written
 * to the file, what stays in memory, and what a later run can read. initTestCase() points the
 * session bus at a missing socket before any store is built, so that the probe finds no keychain.
 * The first two tests write through one store and read through a second one with the same options,
 * which stands for the next run of the program.
 */
#include "platform/secure_store.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using pw::KeychainSecureStore;

// The fallback when no keychain service answers: non-secrets in a file only
// the user can read, secrets in memory for this run only.
class TestSecureStore : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase()
    {
        // No session bus: the keychain must be found missing quickly, not hang.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pathwend-test-bus");
    }

    void fallbackKeepsSecretsOffDisk()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secure-fallback.json"));
        KeychainSecureStore::Options opt;
        opt.fallbackFile = file;
        opt.probeTimeoutMs = 1500;
        {
            // The inner block destroys the store before the file is read, so the checks below see
            // what outlives it.
            KeychainSecureStore store(opt);
            QVERIFY(!QCoro::waitFor(store.available()));
            QCOMPARE(store.probeState(), KeychainSecureStore::ProbeState::Unavailable);

            QVERIFY(QCoro::waitFor(store.write("dark_mode", "true")));
            QVERIFY(QCoro::waitFor(store.write("device_id", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11")));
            // Unlike the two keys above, this one must not reach the file, though the write
            // succeeds and the same store can read it back.
            QVERIFY(QCoro::waitFor(store.write("auth_token", "secret-token-value")));
            QCOMPARE(QCoro::waitFor(store.read("auth_token")).value(), std::optional<QString>("secret-token-value"));
            QCOMPARE(QCoro::waitFor(store.read("dark_mode")).value(), std::optional<QString>("true"));
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray onDisk = f.readAll();
        QVERIFY(onDisk.contains("dark_mode"));
        QVERIFY(onDisk.contains("device_id"));
        QVERIFY(!onDisk.contains("auth_token"));
        QVERIFY(!onDisk.contains("secret-token-value"));
        // No group or other bit may be set, so the masked permissions must be empty.
        QCOMPARE(QFile::permissions(file) &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        // A new run reads the non-secrets back; the secret is gone.
        KeychainSecureStore next(opt);
        QCOMPARE(QCoro::waitFor(next.read("dark_mode")).value(), std::optional<QString>("true"));
        // A missing value is a successful result holding an empty optional, not an error.
        QCOMPARE(QCoro::waitFor(next.read("auth_token")).value(), std::optional<QString>());
        QVERIFY(QCoro::waitFor(next.remove("dark_mode")));
        QCOMPARE(QCoro::waitFor(next.read("dark_mode")).value(), std::optional<QString>());
    }

    // The fallback file has the preferences' rules: an unparsable one is
    // moved aside and kept (never overwritten), a link in its place is not
    // written through, and it is private to the reader after every write.
    void damagedFallbackFile_data()
    {
        QTest::addColumn<QString>("found");    // "comma", "link", "0644"
        QTest::addColumn<QString>("deviceId"); // what a read answers afterwards
        QTest::newRow("trailing comma") << "comma"
                                        << "";
        QTest::newRow("a link in its place") << "link"
                                             << "kept-id";
        QTest::newRow("readable by all") << "0644"
                                         << "kept-id";
    }
    void damagedFallbackFile()
    {
        QFETCH(QString, found);
        QFETCH(QString, deviceId);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secure-fallback.json"));
        const QString target = dir.filePath(QStringLiteral("target.json"));
        // The comma before the closing brace makes the first text invalid JSON; the second is the
        // same without it.
        const QByteArray original = found == u"comma" ? QByteArray(R"({"device_id":"kept-id","dark_mode":"true",})")
                                                      : QByteArray(R"({"device_id":"kept-id","dark_mode":"true"})");
        {
            // In the link case the data goes into the target, and file becomes a link to it below.
            // The data starts out readable by group and others in each row, so the private mode
            // checked later must come from the store.
            QFile f(found == u"link" ? target : file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(original);
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        if (found == u"link")
            QVERIFY(QFile::link(target, file));
        KeychainSecureStore::Options opt;
        opt.fallbackFile = file;
        opt.probeTimeoutMs = 1500;
        {
            KeychainSecureStore store(opt);
            const auto id = QCoro::waitFor(store.read("device_id"));
            // An unparsable file yields no id; an error and an empty value are both accepted here.
            if (deviceId.isEmpty())
                QVERIFY(!id.ok() || !id.value());
            else
                QCOMPARE(id.value(), std::optional<QString>(deviceId));
            // The write must succeed even after a damaged file was found. Where the file was
            // readable it must carry device_id along, as the last check reads that back.
            QVERIFY(QCoro::waitFor(store.write("dark_mode", "false")));
        }
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        // The link itself must have been replaced by a regular file; its target is compared with
        // the original bytes below.
        QVERIFY(!QFileInfo(file).isSymLink());
        QCOMPARE(QFile::permissions(file) & others, QFile::Permissions());
        if (found == u"comma") {
            // Exactly one copy: a read followed by a write must not set the damaged file aside
            // twice.
            const QStringList aside = QDir(dir.path()).entryList({"secure-fallback.json.corrupt-*"}, QDir::Files);
            QCOMPARE(aside.size(), 1);
            QFile kept(dir.filePath(aside.first()));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), original);
        }
        if (found == u"link") {
            QFile t(target);
            QVERIFY(t.open(QIODevice::ReadOnly));
            QCOMPARE(t.readAll(), original);
        }
        // A later run sees what was written, and the id that was kept.
        KeychainSecureStore next(opt);
        QCOMPARE(QCoro::waitFor(next.read("dark_mode")).value(), std::optional<QString>("false"));
        if (!deviceId.isEmpty())
            QCOMPARE(QCoro::waitFor(next.read("device_id")).value(), std::optional<QString>(deviceId));
    }

    void probeRunsOnceForConcurrentCallers()
    {
        KeychainSecureStore::Options opt;
        opt.probeTimeoutMs = 1500;
        KeychainSecureStore store(opt);
        // A QCoro task runs as soon as it is called, up to its first suspension, so both calls are
        // under way before either is waited for.
        auto a = store.read("dark_mode");
        auto b = store.write("auth_token", "x");
        QCOMPARE(QCoro::waitFor(std::move(a)).value(), std::optional<QString>());
        QVERIFY(QCoro::waitFor(std::move(b)));
        QCOMPARE(QCoro::waitFor(store.read("auth_token")).value(), std::optional<QString>("x"));
    }
};

QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_secure_store.moc"
