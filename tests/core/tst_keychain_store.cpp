#include "platform/secure_store.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QUuid>

using pw::KeychainSecureStore;

// Against the real platform keychain. Runs inside a D-Bus session with an
// unlocked keyring (see .ci/run); skipped when there is none.
class TestKeychainStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no D-Bus session: run inside dbus-run-session with gnome-keyring-daemon");
        KeychainSecureStore::Options opt;
        opt.service = QStringLiteral("Pathwend-test");
        opt.fallbackFile.clear();
        KeychainSecureStore store(opt);
        QVERIFY2(QCoro::waitFor(store.available()), "keychain not available");

        const QString key = QStringLiteral("auth_token");
        const QString value = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(QCoro::waitFor(store.write(key, value)));
        QCOMPARE(QCoro::waitFor(store.read(key)), std::optional<QString>(value));

        // A second store (a later run) sees the same value.
        KeychainSecureStore other(opt);
        QCOMPARE(QCoro::waitFor(other.read(key)), std::optional<QString>(value));

        QVERIFY(QCoro::waitFor(store.remove(key)));
        QCOMPARE(QCoro::waitFor(store.read(key)), std::optional<QString>());
    }
};

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "tst_keychain_store.moc"
