#include "platform/secure_store.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using pw::KeychainSecureStore;

// The fallback when no keychain service answers: non-secrets in a file only
// the user can read, secrets in memory for this run only.
class TestSecureStore : public QObject {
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
            KeychainSecureStore store(opt);
            QVERIFY(!QCoro::waitFor(store.available()));
            QCOMPARE(store.probeState(), KeychainSecureStore::ProbeState::Unavailable);

            QVERIFY(QCoro::waitFor(store.write("dark_mode", "true")));
            QVERIFY(QCoro::waitFor(store.write("device_id", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11")));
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
        QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        // A new run reads the non-secrets back; the secret is gone.
        KeychainSecureStore next(opt);
        QCOMPARE(QCoro::waitFor(next.read("dark_mode")).value(), std::optional<QString>("true"));
        QCOMPARE(QCoro::waitFor(next.read("auth_token")).value(), std::optional<QString>());
        QVERIFY(QCoro::waitFor(next.remove("dark_mode")));
        QCOMPARE(QCoro::waitFor(next.read("dark_mode")).value(), std::optional<QString>());
    }

    void probeRunsOnceForConcurrentCallers()
    {
        KeychainSecureStore::Options opt;
        opt.probeTimeoutMs = 1500;
        KeychainSecureStore store(opt);
        auto a = store.read("dark_mode");
        auto b = store.write("auth_token", "x");
        QCOMPARE(QCoro::waitFor(std::move(a)).value(), std::optional<QString>());
        QVERIFY(QCoro::waitFor(std::move(b)));
        QCOMPARE(QCoro::waitFor(store.read("auth_token")).value(), std::optional<QString>("x"));
    }
};

QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_secure_store.moc"
