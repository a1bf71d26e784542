#include "platform/secure_store.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <csignal>

using pw::KeychainSecureStore;

// Against the real platform keychain. Runs inside a D-Bus session with an
// unlocked keyring (see .ci/run); skipped when there is none.
class TestKeychainStore : public QObject
{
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
        QCOMPARE(QCoro::waitFor(store.read(key)).value(), std::optional<QString>(value));

        // A second store (a later run) sees the same value.
        KeychainSecureStore other(opt);
        QCOMPARE(QCoro::waitFor(other.read(key)).value(), std::optional<QString>(value));

        QVERIFY(QCoro::waitFor(store.remove(key)));
        QCOMPARE(QCoro::waitFor(store.read(key)).value(), std::optional<QString>());
    }

    // A keyring that answers reads but never takes a write (locked, waiting
    // for an unlock prompt nobody answers): the value falls back to the file
    // and is read from there, so the device id stays the same from run to run.
    // Needs a session whose keyring is locked (PATHWEND_LOCKED_KEYRING=1).
    void writeTimeOutFallsBack()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
            qEnvironmentVariableIsEmpty("PATHWEND_LOCKED_KEYRING"))
            QSKIP("needs a D-Bus session with a locked keyring (PATHWEND_LOCKED_KEYRING=1)");
        QTemporaryDir dir;
        KeychainSecureStore::Options opt;
        opt.service = QStringLiteral("Pathwend-test-locked");
        opt.fallbackFile = dir.filePath(QStringLiteral("secure-fallback.json"));
        opt.jobTimeoutMs = 1000;
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            KeychainSecureStore store(opt);
            QVERIFY(QCoro::waitFor(store.write("device_id", id)));
            QCOMPARE(QCoro::waitFor(store.read("device_id")).value(), std::optional<QString>(id));
        }
        KeychainSecureStore next(opt);
        QCOMPARE(QCoro::waitFor(next.read("device_id")).value(), std::optional<QString>(id));
    }

    // Values written to the fallback file while no keychain answered move into
    // the keychain once one does, and leave the file: the theme and the device
    // id never split between two stores.
    void fallbackMovesIntoTheKeychain()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no D-Bus session: run inside dbus-run-session with gnome-keyring-daemon");
        QTemporaryDir dir;
        KeychainSecureStore::Options opt;
        opt.service = QStringLiteral("Pathwend-test-migration");
        opt.fallbackFile = dir.filePath(QStringLiteral("secure-fallback.json"));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            // What a run without a keychain left behind, over an older keychain value.
            KeychainSecureStore::Options plain = opt;
            plain.fallbackFile.clear();
            KeychainSecureStore older(plain);
            QVERIFY(QCoro::waitFor(older.write("dark_mode", "false")));
            QFile f(opt.fallbackFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(R"({"dark_mode":"true","device_id":")") + id.toUtf8() + "\"}");
        }
        KeychainSecureStore store(opt);
        QVERIFY(QCoro::waitFor(store.available()));
        QCOMPARE(QCoro::waitFor(store.read("device_id")).value(), std::optional<QString>(id));
        QCOMPARE(QCoro::waitFor(store.read("dark_mode")).value(), std::optional<QString>("true"));
        QFile f(opt.fallbackFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray left = f.readAll();
        QVERIFY2(!left.contains("device_id") && !left.contains("dark_mode"), left.constData());

        // The keychain alone now answers with the moved values.
        KeychainSecureStore::Options plain = opt;
        plain.fallbackFile.clear();
        KeychainSecureStore later(plain);
        QCOMPARE(QCoro::waitFor(later.read("device_id")).value(), std::optional<QString>(id));
        QCOMPARE(QCoro::waitFor(later.read("dark_mode")).value(), std::optional<QString>("true"));
        QVERIFY(QCoro::waitFor(later.remove("device_id")));
        QVERIFY(QCoro::waitFor(later.remove("dark_mode")));
    }

    // Last: a stopped daemon leaves this process's keychain connection unsure.
    // A keychain that stops answering (here: its daemon stopped, as a keyring
    // behind an unlock prompt nobody answers). The theme, left in the fallback
    // file by an earlier run, is answered from there at once: it is read before
    // the first frame, which must not wait for the keychain. Once one write has
    // run out of time, the next goes to the fallback without waiting again.
    // Needs the keyring daemon's pid (PATHWEND_KEYRING_PID, set by .ci/run).
    void unansweredKeychainIsWaitedForOnce()
    {
        const qint64 pid = qEnvironmentVariableIntValue("PATHWEND_KEYRING_PID");
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || pid <= 0)
            QSKIP("needs a D-Bus session and the keyring daemon's pid (PATHWEND_KEYRING_PID)");
        QTemporaryDir dir;
        KeychainSecureStore::Options opt;
        opt.service = QStringLiteral("Pathwend-test-stalled");
        opt.fallbackFile = dir.filePath(QStringLiteral("secure-fallback.json"));
        opt.jobTimeoutMs = 1000;
        opt.probeTimeoutMs = 1000;
        struct Resume
        {
            qint64 pid;
            ~Resume() { ::kill(pid_t(pid), SIGCONT); }
        } resume{pid};

        {
            QFile f(opt.fallbackFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"({"dark_mode":"true"})");
        }
        QVERIFY(::kill(pid_t(pid), SIGSTOP) == 0);
        KeychainSecureStore first(opt);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(QCoro::waitFor(first.read("dark_mode")).value(), std::optional<QString>("true"));
        QVERIFY2(clock.elapsed() < opt.probeTimeoutMs / 2, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(::kill(pid_t(pid), SIGCONT) == 0);

        // The keychain answers the probe, then stops answering.
        KeychainSecureStore store(opt);
        QVERIFY(QCoro::waitFor(store.available()));
        QVERIFY(::kill(pid_t(pid), SIGSTOP) == 0);
        clock.restart();
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(QCoro::waitFor(store.write("device_id", id)));
        QVERIFY(QCoro::waitFor(store.write("auth_token", "secret")));
        QVERIFY(QCoro::waitFor(store.write("dark_mode", "false")));
        // One time-out in all; each write waited for, it would be three.
        QVERIFY2(clock.elapsed() < opt.jobTimeoutMs + opt.jobTimeoutMs / 2,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(QCoro::waitFor(store.read("device_id")).value(), std::optional<QString>(id));
        QCOMPARE(QCoro::waitFor(store.read("auth_token")).value(), std::optional<QString>("secret"));
        QCOMPARE(QCoro::waitFor(store.read("dark_mode")).value(), std::optional<QString>("false"));
        QVERIFY(::kill(pid_t(pid), SIGCONT) == 0);

        // A later run finds the values that fell back.
        KeychainSecureStore next(opt);
        QCOMPARE(QCoro::waitFor(next.read("device_id")).value(), std::optional<QString>(id));
        QCOMPARE(QCoro::waitFor(next.read("dark_mode")).value(), std::optional<QString>("false"));
        QVERIFY(QCoro::waitFor(next.remove("device_id")));
        QVERIFY(QCoro::waitFor(next.remove("dark_mode")));
    }
};

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "tst_keychain_store.moc"
