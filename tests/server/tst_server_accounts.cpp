// Accounts as readers and the operator change them: two installations joined
// (by the operator or a pairing code), an account deleted, and a database of an
// earlier schema upgraded in place.

#include "server_fixture.h"

class ServerAccountsTest : public ServerFixture
{
    Q_OBJECT

  private slots:
    void initTestCase() { setUpServer(); }
    void cleanupTestCase() { tearDownServer(); }

    void twoInstallationsMerge_data()
    {
        QTest::addColumn<bool>("byPairingCode");
        QTest::newRow("operator link") << false;
        QTest::newRow("pairing code") << true;
    }

    void twoInstallationsMerge()
    {
        QFETCH(bool, byPairingCode);
        const QString deviceA = newDevice(), deviceB = newDevice();
        Installation a, b;
        a.token = login(deviceA);
        b.token = login(deviceB);
        a.readMap["stage_01.1.1"] = 1000;
        a.readMap["stage_02.2.1"] = 5000; // on both, later here
        b.readMap["stage_03.3.1"] = 2000;
        b.readMap["stage_02.2.1"] = 4000;
        startUp(a);
        startUp(b); // still separate accounts: b sees only its own marks
        QCOMPARE(b.readMap.size(), size_t(2));
        if (byPairingCode) {
            const Reply code = call("POST", "/api/v1/account/pair-code", "{}", a.token);
            QCOMPARE(code.status, 200);
            const QByteArray redeem = QByteArray::fromStdString(json{{"code", code.doc()["code"]}}.dump());
            QCOMPARE(call("POST", "/api/v1/account/pair", redeem, b.token).status, 200);
            QCOMPARE(call("POST", "/api/v1/account/pair", redeem, b.token).status, 404); // used up
        } else {
            QCOMPARE(runTool({"accounts", "link", deviceA, deviceB}), 0);
            // Seen by b's pulls once the server's pull cache lets go, within a second.
            QTRY_VERIFY_WITH_TIMEOUT(pull(b.token).body.contains("stage_01.1.1"), 5000);
        }
        b.readMap["stage_04.4.1"] = 3000; // marked after the link
        startUp(b);
        startUp(a);
        const json expected = {
            {"stage_01.1.1", 1000}, {"stage_02.2.1", 5000}, {"stage_03.3.1", 2000}, {"stage_04.4.1", 3000}};
        for (const Installation *i : {&a, &b})
            for (const auto &[k, v] : expected.items())
                QVERIFY2(i->readMap.value(k, json()) == v, k.c_str());
        QCOMPARE(a.readMap.size(), size_t(4));
        // An older mark pushed later does not win.
        b.readMap["stage_01.1.1"] = 10;
        startUp(b);
        QCOMPARE(b.readMap["stage_01.1.1"].get<qint64>(), qint64(1000));
    }

    void accountDeletion()
    {
        const QString device = newDevice();
        const QString token = login(device);
        const QByteArray marks = syncBody({{"read_map", json(json{{"stage_01.1.1", 5}}.dump()).dump()}});
        const QByteArray report = QByteArray::fromStdString(json{{"stage", "stage_01"}, {"section", "1.1"}}.dump());
        QCOMPARE(call("POST", "/api/v1/sync/push", marks, token).status, 200);
        QCOMPARE(call("POST", "/api/v1/content/read", report, token).status, 200);
        QByteArray stats;
        QCOMPARE(runTool({"stats"}, &stats), 0);
        const auto deleted = [&stats] {
            for (const QByteArray &line : stats.split('\n'))
                if (line.startsWith("deleted devices\t"))
                    return line.mid(16).toInt();
            return -1;
        };
        const int deletedBefore = deleted();
        // Another device's id in the body: refused, nothing removed.
        const QByteArray otherDevice = QByteArray::fromStdString(json{{"deviceId", "someone-else"}}.dump());
        QCOMPARE(call("POST", "/api/v1/account/delete", otherDevice, token).status, 403);
        QCOMPARE(pull(token).status, 200);
        const QByteArray body = QByteArray::fromStdString(json{{"deviceId", device.toStdString()}}.dump());
        QCOMPARE(call("POST", "/api/v1/account/delete", body, token).status, 200);
        QCOMPARE(pull(token).status, 401);
        QCOMPARE(runTool({"stats"}, &stats), 0);
        QCOMPARE(deleted(), deletedBefore + 1);
        // Logging in again starts an empty account.
        const QString again = login(device);
        QVERIFY(entriesOf(pull(again)).empty());
        if (!database_.endsWith(".sqlite"))
            return;
        // Neither the device id nor a token is kept in clear anywhere in the database files.
        QByteArray files;
        for (const char *suffix : {"", "-wal"}) {
            QFile f(database_ + suffix);
            if (f.open(QIODevice::ReadOnly))
                files += f.readAll();
        }
        QVERIFY(!files.isEmpty());
        QVERIFY(!files.contains(device.toLatin1()));
        QVERIFY(!files.contains(again.toLatin1()));
        QVERIFY(files.contains(QCryptographicHash::hash(device.toUtf8(), QCryptographicHash::Sha256).toHex()));
    }

    // A database of the first schema is upgraded in place when it is opened
    // again (reports lose their account index), and the operator's account
    // list still counts each account's reports.
    void olderDatabaseIsUpgraded()
    {
        const QString device = newDevice();
        const QString token = login(device);
        const QByteArray report = QByteArray::fromStdString(json{{"stage", "stage_01"}, {"section", "1.1"}}.dump());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(call("POST", "/api/v1/content/read", report, token).status, 200);
        QSqlDatabase db = openDatabase();
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE INDEX reports_account ON reports(account_id)"));
        QVERIFY(q.exec("DELETE FROM schema_migrations WHERE version > 1"));
        q.prepare("SELECT account_id FROM devices WHERE device_hash = ?");
        q.addBindValue(
            QString::fromLatin1(QCryptographicHash::hash(device.toUtf8(), QCryptographicHash::Sha256).toHex()));
        QVERIFY(q.exec() && q.next());
        const QByteArray account = q.value(0).toString().toLatin1();
        q.finish();

        QByteArray list;
        QCOMPARE(runTool({"accounts", "list"}, &list), 0);
        QByteArray line;
        for (const QByteArray &l : list.split('\n'))
            if (l.startsWith(account + '\t'))
                line = l;
        QVERIFY2(line.endsWith("\t3"), line.constData());
        QVERIFY(q.exec("SELECT MAX(version) FROM schema_migrations") && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        q.finish();
        QVERIFY(!q.exec("DROP INDEX reports_account")); // already gone
        // The server that was running meanwhile goes on storing reports.
        QCOMPARE(call("POST", "/api/v1/content/read", report, token).status, 200);
    }
};

QTEST_GUILESS_MAIN(ServerAccountsTest)
#include "tst_server_accounts.moc"
