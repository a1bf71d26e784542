// The server's API as the app and the operator use it: logins, tokens, sync,
// update checks, packages, TLS. Accounts: tst_server_accounts.

#include "server_fixture.h"

// One server, started once, serves the whole class. Tests stay apart by logging in with new
// devices and by publishing under platform names of their own. A slot ending in _data fills a
// table, and its partner runs once per row. Tests that need other server options start a second
// instance on the same database and stop it themselves.
class ServerTest : public ServerFixture
{
    Q_OBJECT
    using ServerFixture::login; // the login() test below would hide the helper

  private slots:
    void initTestCase() { setUpServer(); }
    void cleanupTestCase() { tearDownServer(); }

    void login_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // login() replaces "D", quotes included, with a new device id. In the row "not json" the D
        // has no quotes and stays as it is.
        const QByteArray both = "{\"userId\":\"D\",\"deviceId\":\"D\"}";
        QTest::newRow("device-login") << "/api/v1/auth/device-login" << both << 200;
        QTest::newRow("dev-login") << "/api/v1/auth/dev-login" << both << 200;
        QTest::newRow("only userId") << "/api/v1/auth/device-login" << QByteArray("{\"userId\":\"D\"}") << 200;
        QTest::newRow("no id") << "/api/v1/auth/device-login" << QByteArray("{}") << 400;
        QTest::newRow("id not text") << "/api/v1/auth/dev-login" << QByteArray("{\"deviceId\":5}") << 400;
        QTest::newRow("not json") << "/api/v1/auth/device-login" << QByteArray("deviceId=D") << 400;
    }

    // Logs in through the row's path and then through the other one, and shows that the two tokens
    // differ but open the same account: what is pushed with the first is pulled with the second.
    void login()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const QString device = newDevice();
        const Reply r = call("POST", path, body.replace("\"D\"", "\"" + device.toLatin1() + "\""));
        QCOMPARE(r.status, status);
        if (status != 200)
            return;
        const std::string token = r.doc()["token"].get<std::string>();
        // 256 bits at 6 bits a character make 42.67, so 43 characters without padding.
        QCOMPARE(token.size(), size_t(43)); // 256 bits, base64url
        // Both paths log the same device into the same account.
        const QString other =
            login(device, path.endsWith("dev-login") ? "/api/v1/auth/device-login" : "/api/v1/auth/dev-login");
        QVERIFY(!other.isEmpty() && other != QString::fromStdString(token));
        // The first token is used after the second was issued, so a new login must not end an
        // earlier one.
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"k", "1"}}), QString::fromStdString(token)).status, 200);
        QCOMPARE(entriesOf(pull(other)).at("k"), std::string("1"));
    }

    void tokenChecks_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *k : {"missing", "wrong", "basic scheme", "expired", "revoked"})
            QTest::newRow(k) << QString(k);
    }

    // Each kind starts from a token that has just worked, so the 401 at the end comes from the
    // change made here and not from a failed login.
    void tokenChecks()
    {
        QFETCH(QString, kind);
        const QString device = newDevice();
        QString token = login(device);
        QVERIFY(!token.isEmpty());
        QCOMPARE(pull(token).status, 200);
        int port = port_;
        QProcess shortLived;
        if (kind == "missing") {
            token.clear();
        } else if (kind == "wrong") {
            // Changes one character into another letter of the same alphabet. Length and form stay
            // right, so the token can be refused only because it is not known.
            token[5] = token[5] == 'A' ? 'B' : 'A';
        } else if (kind == "basic scheme") {
            // The right token under the wrong scheme. It has to go in through `headers`, since the
            // token argument of call() writes Bearer, and for the same reason this kind returns
            // before the shared checks below.
            const Reply r =
                call("GET", "/api/v1/sync/pull", {}, {}, 0, {{"Authorization", "Basic " + token.toLatin1()}});
            QCOMPARE(r.status, 401);
            return;
        } else if (kind == "expired") {
            // A second instance on the same database whose tokens live 1.7 s.
            QVERIFY(startServer({"--token-days", "0.00002"}, &shortLived, &port));
            // The token comes from the short-lived instance, and `port` stays on it, so the checks
            // at the end ask that instance too.
            token = login(device, "/api/v1/auth/device-login", port);
            QCOMPARE(call("GET", "/api/v1/sync/pull", {}, token, port).status, 200);
            // 0.00002 days times 86400 s is 1.728 s, so after 2 s the token is past its end.
            QTest::qWait(2000);
        } else if (kind == "revoked") {
            QCOMPARE(runTool({"accounts", "delete", device}), 0);
            // Another process's change reaches a pull (and a report, which may take a
            // pull's session) once the server's pull cache lets go of it, within a second.
            // A report sent meanwhile is answered but not stored.
            const QByteArray report = QByteArray::fromStdString(json{{"stage", "stage_01"}, {"section", "1.1"}}.dump());
            // Either answer is right here: which one comes depends on whether the server still
            // holds the session when the report arrives.
            QVERIFY(QList<int>({200, 401}).contains(call("POST", "/api/v1/content/read", report, token).status));
            // Repeats the pull until it gives 401 or 5 s have passed, because the deletion was
            // made by another process and shows with a delay.
            QTRY_COMPARE_WITH_TIMEOUT(pull(token).status, 401, 5000);
            QSqlDatabase db = openDatabase();
            QSqlQuery q(db);
            // The left join keeps reports whose account is gone. A count of 0 shows that the
            // report sent around the deletion left no row behind.
            QVERIFY(q.exec("SELECT COUNT(*) FROM reports r LEFT JOIN accounts a ON a.id = r.account_id"
                           " WHERE a.id IS NULL") &&
                    q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        // The token has to be judged before the body: the sync body sent to content/read has no
        // section, which would be a 400 with a good token, and still 401 is expected.
        for (const auto &[method, path] : std::vector<std::pair<QByteArray, QString>>{
                 {"GET", "/api/v1/sync/pull"}, {"POST", "/api/v1/sync/push"}, {"POST", "/api/v1/content/read"}}) {
            const Reply r = call(method, path, method == "POST" ? syncBody({}) : QByteArray(), token, port);
            QCOMPARE(r.status, 401);
        }
        // Does nothing for the kinds that did not start this process, as stopServer() returns when
        // it is not running.
        stopServer(shortLived);
    }

    // Two installations of one reader (linked by the operator, or by a pairing code).
    void valueRoundTrip_data()
    {
        // Values are JSON text, put into the request exactly as written here.
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("text") << QByteArray("\"3\"");
        QTest::newRow("text with CJK and emoji") << QByteArray("\"路上的灯 🗺️ \\\"q\\\"\"");
        QTest::newRow("integer") << QByteArray("3");
        // This is 2^53 + 1, the first whole number a double cannot hold; a detour through one
        // would give back 9007199254740992.
        QTest::newRow("big integer") << QByteArray("9007199254740993");
        QTest::newRow("negative") << QByteArray("-42");
        QTest::newRow("real") << QByteArray("3.5");
        // Has to come back as 3.0: a store that turns it into 3 changes a real into an integer.
        QTest::newRow("real with zero fraction") << QByteArray("3.0");
        QTest::newRow("true") << QByteArray("true");
        QTest::newRow("false") << QByteArray("false");
        QTest::newRow("array of texts") << QByteArray("[\"a\",\"b\"]");
        QTest::newRow("null") << QByteArray("null");
        // The keys are out of alphabetical order on purpose: `json` is the ordered kind, so a
        // server that sorts them makes the comparison fail.
        QTest::newRow("object") << QByteArray("{\"b\":1,\"a\":2}");
        // The body object, the entries array and the entry are three levels; 61 arrays more make
        // 64. badBodiesChangeNothing() has the refused neighbour with 65.
        QTest::newRow("nested 64 deep with the body") << QByteArray(61, '[') + QByteArray(61, ']');
    }

    void valueRoundTrip()
    {
        QFETCH(QByteArray, value);
        const QString token = login(newDevice());
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"settings_x", value.toStdString()}}), token).status, 200);
        const Reply r = pull(token);
        QCOMPARE(r.status, 200);
        // The expected text is parsed and dumped by the same library as the answer, so only a
        // difference in the value counts, not one in spelling.
        QCOMPARE(QByteArray::fromStdString(entriesOf(r).at("settings_x")),
                 QByteArray::fromStdString(json::parse(value.toStdString()).dump()));
        // entriesOf() parses and dumps again, which would hide a changed spelling. Searching the
        // raw body shows that the server itself sends the compact form, with CJK and emoji
        // unescaped.
        QVERIFY(r.body.contains("\"value\":" + QByteArray::fromStdString(json::parse(value.toStdString()).dump())));
    }

    void sinceReturnsOnlyChanges()
    {
        const QString token = login(newDevice());
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"a", "1"}, {"b", "2"}}), token).status, 200);
        const QString t1 = serverTime(pull(token));
        // "a" is sent again with its old value and only "b" differs, so the next pull from t1 may
        // list "b" alone.
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"a", "1"}, {"b", "3"}}), token).status, 200);
        const Reply changed = pull(token, t1);
        QCOMPARE(entriesOf(changed), (std::map<std::string, std::string>{{"b", "3"}}));
        const QString t2 = serverTime(changed);
        // A real change has to move the marker, or a device that pulls with it would miss the
        // change.
        QVERIFY(t2 != t1);
        // Sending the same values again is no change: the marker stays, nothing comes back.
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"a", "1"}, {"b", "3"}}), token).status, 200);
        const Reply none = pull(token, t2);
        QVERIFY(entriesOf(none).empty());
        QCOMPARE(serverTime(none), t2);
        // A marker of another account, or garbage, means "everything".
        QCOMPARE(entriesOf(pull(token, "7-ffffffff")).size(), size_t(2));
    }

    // A write through the server reaches the pulls of every device of the account at once.
    void anotherDevicesWriteIsSeenAtOnce()
    {
        const QString a = login(newDevice()), b = login(newDevice());
        // The first device asks for a code and the second redeems it; from then on both tokens act
        // on one account.
        const Reply code = call("POST", "/api/v1/account/pair-code", "{}", a);
        const QByteArray redeem = QByteArray::fromStdString(json{{"code", code.doc()["code"]}}.dump());
        QCOMPARE(call("POST", "/api/v1/account/pair", redeem, b).status, 200);
        // The second device pulls before the write, so an answer kept by the server would be the
        // old one.
        const QString seen = serverTime(pull(b));
        QCOMPARE(pull(b, seen).status, 200); // held by the cache now
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"prayer_list", "[1]"}}), a).status, 200);
        // A single pull without retries: this write went through the same server, unlike the
        // operator's deletion in tokenChecks(), which is allowed a delay.
        QCOMPARE(entriesOf(pull(b, seen)), (std::map<std::string, std::string>{{"prayer_list", "[1]"}}));
    }

    void badBodiesChangeNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray longKey(129, 'k');
        const QByteArray bigValue = '"' + QByteArray(70 * 1024, 'v') + '"';
        QByteArray many = "{\"entries\":[";
        // Makes the keys k0 to k200, 201 entries, with a comma before each but the first.
        for (int i = 0; i < 201; ++i)
            many += (i ? "," : "") + QByteArray("{\"key\":\"k") + QByteArray::number(i) + "\",\"value\":1}";
        many += "]}";
        // Push and merge get the same rows, so that neither accepts what the other refuses.
        for (const char *path : {"/api/v1/sync/push", "/api/v1/sync/merge"}) {
            const QString p(path);
            auto row = [&](const char *name, const QByteArray &body, int status) {
                // section('/', -1) keeps the last part of the path, which gives row names such as
                // "push: not json" and keeps them distinct between the two paths.
                QTest::newRow(qPrintable(p.section('/', -1) + ": " + name)) << p << body << status;
            };
            row("not json", "entries", 400);
            row("json array", "[]", 400);
            row("no entries", "{\"device_id\":\"1\"}", 400);
            row("entries not array", "{\"entries\":{}}", 400);
            row("entry without key", "{\"entries\":[{\"value\":1}]}", 400);
            row("empty key", "{\"entries\":[{\"key\":\"\",\"value\":1}]}", 400);
            row("key too long", "{\"entries\":[{\"key\":\"" + longKey + "\",\"value\":1}]}", 400);
            row("value too large", "{\"entries\":[{\"key\":\"k\",\"value\":" + bigValue + "}]}", 400);
            row("too many entries", many, 400);
            // The good entry would turn the stored "a" from 1 into 9. A server that stores entries
            // as it reads them would be caught by the comparison of the two pulls.
            row("one good entry then a bad one", "{\"entries\":[{\"key\":\"a\",\"value\":9},{\"key\":5}]}", 400);
            // Here the whole request is too big, hence 413; the row "value too large" stays within
            // the body limit and gets 400 for its content.
            row("body over the limit", syncBody({{"a", '"' + std::string(1100 * 1024, 'x') + '"'}}), 413);
            row("NUL in a key", "{\"entries\":[{\"key\":\"a\\u0000b\",\"value\":1}]}", 400);
            row("NUL in a value", "{\"entries\":[{\"key\":\"a\",\"value\":\"x\\u0000\"}]}", 400);
            // Many JSON parsers quietly keep one of two equal keys, so this row needs a check of
            // its own in the server.
            row("a key twice in one object", "{\"entries\":[{\"key\":\"a\",\"key\":\"b\",\"value\":1}]}", 400);
            // The body, the entries, the entry: 62 arrays in the value make 65 levels.
            row("nested 65 deep", syncBody({{"a", std::string(62, '[') + std::string(62, ']')}}), 400);
        }
        QTest::newRow("content/read: no section")
            << "/api/v1/content/read" << QByteArray("{\"stage\":\"stage_01\"}") << 400;
        QTest::newRow("content/read: not json") << "/api/v1/content/read" << QByteArray("x") << 400;
        QTest::newRow("content/read: NUL in the stage")
            << "/api/v1/content/read" << QByteArray("{\"stage\":\"s\\u0000\",\"section\":\"1\"}") << 400;
    }

    // Stores one entry first, so that the account has something to lose. The pulls before and
    // after are compared as whole bodies, so a marker that moved without a change fails the test
    // as well.
    void badBodiesChangeNothing()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const QString token = login(newDevice());
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"a", "1"}}), token).status, 200);
        const Reply before = pull(token);
        QCOMPARE(call("POST", path, body, token).status, status);
        const Reply after = pull(token);
        QCOMPARE(after.body, before.body);
    }

    // An account keeps at most 2 M characters of entries: the write that would
    // pass that is refused whole, what was there stays.
    void accountStorageIsBounded()
    {
        const QString token = login(newDevice());
        // A batch holds 180 texts of 5000 characters, about 900,000 in all. That stays below the
        // 201 entries and the 1100 KiB body that badBodiesChangeNothing() expects to be refused,
        // so only the account's total can matter. `n` gives each batch its own keys.
        auto batch = [](int n) {
            std::vector<std::pair<std::string, std::string>> entries;
            for (int i = 0; i < 180; ++i)
                entries.push_back(
                    {"settings_" + std::to_string(n) + "_" + std::to_string(i), json(std::string(5000, 'v')).dump()});
            return syncBody(entries);
        };
        QCOMPARE(call("POST", "/api/v1/sync/push", batch(1), token).status, 200);
        QCOMPARE(call("POST", "/api/v1/sync/push", batch(2), token).status, 200);
        // Two batches come to about 1.8 M and fit; a third would make 2.7 M.
        QCOMPARE(call("POST", "/api/v1/sync/push", batch(3), token).status, 413);
        const auto stored = entriesOf(pull(token));
        QCOMPARE(stored.size(), size_t(360));
        // The last key of the second batch is there and the first of the third is not, so nothing
        // of the refused batch was kept.
        QVERIFY(stored.count("settings_2_179") && !stored.count("settings_3_0"));

        // Linking a device whose account would take the joined one past the bound
        // is refused, and both accounts keep what they had.
        const QString other = login(newDevice());
        // One batch fits well into an account of its own, but together with the 1.8 M of the first
        // account it would again make 2.7 M.
        QCOMPARE(call("POST", "/api/v1/sync/push", batch(4), other).status, 200);
        const Reply code = call("POST", "/api/v1/account/pair-code", "{}", token);
        QCOMPARE(code.status, 200);
        const QByteArray redeem = QByteArray::fromStdString(json{{"code", code.doc()["code"]}}.dump());
        QCOMPARE(call("POST", "/api/v1/account/pair", redeem, other).status, 413);
        QCOMPARE(entriesOf(pull(token)).size(), size_t(360));
        const auto kept = entriesOf(pull(other));
        // The refused device still pulls its own 180 entries, so its account was neither emptied
        // nor joined in part.
        QVERIFY(kept.size() == 180 && kept.count("settings_4_0"));
    }

    void updateCheck_data()
    {
        QTest::addColumn<QList<int>>("codes");   // releases published, in this order
        QTest::addColumn<QList<int>>("forced");  // which of them are forced
        QTest::addColumn<bool>("otherPlatform"); // published for another platform only
        QTest::addColumn<bool>("signed_");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("latestCode");
        // updateCheck() asks as version 29 in each row, so 30 and above are updates and 29 and
        // below are not.
        QTest::newRow("no release") << QList<int>{} << QList<int>{} << false << false << false << false << 0;
        QTest::newRow("only older or equal")
            << QList<int>{28, 29} << QList<int>{29} << false << false << false << false << 0;
        // 31 is published before 30, so the latest release is the one with the highest code and
        // not the one added last.
        QTest::newRow("newer") << QList<int>{29, 31, 30} << QList<int>{} << false << false << true << false << 31;
        // The latest, 31, is not forced itself, but a caller at 29 would pass over the forced 30,
        // so the update is forced.
        QTest::newRow("forced in between")
            << QList<int>{30, 31} << QList<int>{30} << false << false << true << true << 31;
        // The forced release is the one the caller already runs, so it no longer forces anything.
        QTest::newRow("forced at the caller's")
            << QList<int>{29, 31} << QList<int>{29} << false << false << true << false << 31;
        QTest::newRow("forced latest") << QList<int>{31} << QList<int>{31} << false << false << true << true << 31;
        QTest::newRow("other platform") << QList<int>{31} << QList<int>{31} << true << false << false << false << 0;
        QTest::newRow("signature present") << QList<int>{30} << QList<int>{} << false << true << true << false << 30;
    }

    void updateCheck()
    {
        QFETCH(QList<int>, codes);
        QFETCH(QList<int>, forced);
        QFETCH(bool, otherPlatform);
        QFETCH(bool, signed_);
        QFETCH(bool, available);
        QFETCH(bool, force);
        QFETCH(int, latestCode);
        // Releases stay in the shared database after a row ends, so each row publishes under a
        // random platform name and cannot see those of another.
        const QString platform = "p" + QUuid::createUuid().toString(QUuid::Id128).left(10);
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        // Each row makes a new key pair. The secret half goes to the release tool as a base64
        // file, and the public half stays here to check the signature.
        crypto_sign_keypair(pk, sk);
        const QString keyFile = dir_.filePath("sign.key");
        QFile kf(keyFile);
        QVERIFY(kf.open(QIODevice::WriteOnly));
        kf.write(QByteArray(reinterpret_cast<char *>(sk), sizeof sk).toBase64());
        kf.close();
        QHash<int, QByteArray> packages;
        for (int code : codes) {
            const QString file = dir_.filePath(QStringLiteral("pathwend-%1-%2.zip").arg(platform).arg(code));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Number and filling depend on the code, so a mix-up of packages shows in the hash:
            // for 31 the letter is 'a' + 31 % 26, an 'f', and the size is 13 + 3000 bytes.
            packages[code] = "PK package " + QByteArray::number(code) + QByteArray(3000, char('a' + code % 26));
            f.write(packages[code]);
            f.close();
            QStringList args{"release",
                             "add",
                             file,
                             "--platform",
                             otherPlatform ? platform + "x" : platform,
                             "--version-code",
                             QString::number(code),
                             "--version-name",
                             QStringLiteral("1.0.%1").arg(code),
                             "--notes",
                             "修正 " + QString::number(code)};
            // Forced and signed are set per release through the tool's options, so the row's lists
            // decide what the server finds in the database.
            if (forced.contains(code))
                args << "--force";
            if (signed_)
                args << "--sign-key" << keyFile;
            QCOMPARE(runTool(args), 0);
        }
        const Reply r =
            call("GET", "/api/v1/update/check?platform=" + platform + "&version_code=29&device_id=" + newDevice());
        QCOMPARE(r.status, 200);
        const json j = r.doc();
        QCOMPARE(j["update_available"].get<bool>(), available);
        QCOMPARE(j["force"].get<bool>(), force);
        // Null because this instance runs without --public-url; publicUrlAndExternalPackages()
        // covers the other case.
        QVERIFY(j["server_api_base"].is_null());
        if (!available) {
            QVERIFY(j["latest"].is_null());
            return;
        }
        const json &l = j["latest"];
        QCOMPARE(l["version_code"].get<int>(), latestCode);
        QCOMPARE(l["version_name"].get<std::string>(), QStringLiteral("1.0.%1").arg(latestCode).toStdString());
        QCOMPARE(l["release_notes"].get<std::string>(), ("修正 " + QString::number(latestCode)).toStdString());
        const QByteArray package = packages[latestCode];
        QCOMPARE(l["size_bytes"].get<qint64>(), qint64(package.size()));
        QCOMPARE(QByteArray::fromStdString(l["sha256"].get<std::string>()),
                 QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
        // An unsigned release has no "signature" key at all, rather than a null one.
        QCOMPARE(l.contains("signature"), signed_);
        if (signed_) {
            // The program's own check (Ed25519ph) accepts what the server signed.
            pw::PackageSignature::Stream check;
            check.addData(package);
            const pw::Status checked =
                check.verifyBase64(QByteArray::fromStdString(l["signature"].get<std::string>()),
                                   QByteArray(reinterpret_cast<const char *>(pk), sizeof pk).toBase64());
            QVERIFY2(checked.ok(), qPrintable(checked.error()));
        }
        // The package from the releases folder: whole, and a byte range.
        const QString url = QString::fromStdString(l["download_url"].get<std::string>());
        // Without a public address the download is a path on the server itself, which call() can
        // use as it is.
        QVERIFY(url.startsWith("/api/v1/update/package/"));
        const Reply whole = call("GET", url);
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.body, package);
        // Both ends of a range count, so 3-9 is seven bytes, the same as mid(3, 7).
        const Reply part = call("GET", url, {}, {}, 0, {{"Range", "bytes=3-9"}});
        QCOMPARE(part.status, 206);
        QCOMPARE(part.body, package.mid(3, 7));
        // A range without a start means the last bytes, here five.
        QCOMPARE(call("GET", url, {}, {}, 0, {{"Range", "bytes=-5"}}).body, package.right(5));
        // The start lies past the end of a package of about 3000 bytes, so there is nothing to
        // send and the answer is 416 instead of an empty 206.
        QCOMPARE(call("GET", url, {}, {}, 0, {{"Range", "bytes=999999-"}}).status, 416);
    }

    // --public-url: sent as "server_api_base" and the base of served packages;
    // a release published with --url keeps its external address.
    void publicUrlAndExternalPackages()
    {
        const QString file = dir_.filePath("pathwend-pub-50.zip");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK external");
        f.close();
        QCOMPARE(
            runTool({"release", "add", file, "--platform", "pub", "--version-code", "50", "--version-name", "1.0.50"}),
            0);
        // The same file is published for a second platform, this time with an external address, so
        // the two answers differ only by --url.
        QCOMPARE(runTool({"release", "add", file, "--platform", "ext", "--version-code", "50", "--version-name",
                          "1.0.50", "--url", "https://cdn.example/p.zip"}),
                 0);
        QProcess pub;
        int port = 0;
        // The releases were added before this instance starts and are read from the shared
        // database; server_ keeps running without a public address.
        QVERIFY(startServer({"--public-url", "https://updates.example/"}, &pub, &port));
        const json served = call("GET", "/api/v1/update/check?platform=pub&version_code=29", {}, {}, port).doc();
        // The slash at the end of the option has to be gone, or the package address below would
        // contain a double one.
        QCOMPARE(served["server_api_base"].get<std::string>(), std::string("https://updates.example"));
        QCOMPARE(served["latest"]["download_url"].get<std::string>(),
                 std::string("https://updates.example/api/v1/update/package/pathwend-pub-50.zip"));
        const json external = call("GET", "/api/v1/update/check?platform=ext&version_code=29", {}, {}, port).doc();
        QCOMPARE(external["latest"]["download_url"].get<std::string>(), std::string("https://cdn.example/p.zip"));
        stopServer(pub);
    }

    // The settings file: its settings apply, the command line wins, and a file
    // that is not settings stops the server before it listens.
    void configFile()
    {
        const QString conf = dir_.filePath("server.conf");
        QFile f(conf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The comment and the blank line have to be skipped, and the slash at the end is removed
        // as with the command line option.
        f.write("# comment\n\npublic-url = https://conf.example/\nport = 1\n");
        f.close();
        QProcess configured;
        int port = 0;
        QVERIFY(startServer({"--config", conf}, &configured, &port)); // its --port 0 wins over the file's
        const json served = call("GET", "/api/v1/update/check?platform=windows&version_code=29", {}, {}, port).doc();
        QCOMPARE(served["server_api_base"].get<std::string>(), std::string("https://conf.example"));
        stopServer(configured);

        // The first text has no equals sign, the second names a setting that does not exist.
        for (const QByteArray &bad : {QByteArray("public-url https://x\n"), QByteArray("no-such-setting = 1\n")}) {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bad);
            f.close();
            QProcess refused;
            // Started directly, since startServer() waits for a port and this process has to end
            // by itself. If it went on to serve, waitForFinished() would run out and fail the
            // test.
            refused.start(PATHWEND_SERVER, {"serve", "--config", conf, "--port", "0", "--database", database_});
            QVERIFY(refused.waitForFinished(10000));
            QCOMPARE(refused.exitCode(), 2);
        }
    }

    void updateCheckRefusesBadQueriesAndUnknownFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("no platform") << "/api/v1/update/check?version_code=29" << 400;
        QTest::newRow("code not a number") << "/api/v1/update/check?platform=windows&version_code=x" << 400;
        // With SQLite this is the name of the database file, which lies one folder above the
        // releases. This row asks for it as if it were a release, the next one by its real place.
        QTest::newRow("file not published") << "/api/v1/update/package/server.sqlite" << 404;
        // The encoded slash keeps "..%2Fserver.sqlite" one path segment, so the client does not
        // resolve the dots and the server gets to see them.
        QTest::newRow("path out of the folder") << "/api/v1/update/package/..%2Fserver.sqlite" << 404;
    }

    void updateCheckRefusesBadQueriesAndUnknownFiles()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QCOMPARE(call("GET", path).status, status);
    }

    // HTTPS, and a package larger than what is written at once, streamed over TLS.
    void tls()
    {
        const QString file = dir_.filePath("pathwend-tls-40.zip");
        QByteArray package(700 * 1024, Qt::Uninitialized);
        // The pattern repeats every 251 bytes, which does not line up with block sizes that are
        // powers of two, so a lost or swapped block changes the content.
        for (int i = 0; i < package.size(); ++i)
            package[i] = char(i * 31 % 251);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(package);
        f.close();
        QCOMPARE(runTool({"release", "add", file, "--platform", "tls-test", "--version-code", "40", "--version-name",
                          "1.0.40"}),
                 0);
        QProcess secure;
        int port = 0;
        QVERIFY(
            startServer({"--tls-cert", PATHWEND_CERTS_DIR "/server.pem", "--tls-key", PATHWEND_CERTS_DIR "/server.key"},
                        &secure, &port));
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        // Replaces the list of authorities for these requests, so the server's certificate has to
        // be signed by the test's own one; the default configuration stays as it was.
        conf.setCaCertificates(QSslCertificate::fromPath(PATHWEND_CERTS_DIR "/ca.pem"));
        // deleteLater() only schedules the deletion, so the returned reply can still be read, but
        // only until events run again. Read it before the next get(), whose wait runs the event
        // loop.
        auto get = [&](const QString &path) {
            QNetworkRequest req(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path)));
            req.setSslConfiguration(conf);
            QNetworkReply *reply = net_.get(req);
            // An aborted reply carries an error, so a timeout shows up in the NoError comparisons
            // below.
            if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 15000))
                reply->abort();
            reply->deleteLater();
            return reply;
        };
        QNetworkReply *check = get("/api/v1/update/check?platform=tls-test&version_code=29");
        QCOMPARE(check->error(), QNetworkReply::NoError);
        // Copies the answer into `j` now, because the next get() may delete `check`.
        const json j = json::parse(check->readAll().toStdString());
        QNetworkReply *download = get(QString::fromStdString(j["latest"]["download_url"].get<std::string>()));
        QCOMPARE(download->error(), QNetworkReply::NoError);
        QCOMPARE(download->readAll(), package);
        stopServer(secure);
    }

    // A "read_map" value that is not a map of times is not stored; the pull
    // gives back the map the server has.
    void readMapThatIsNoMapIsNotStored_data()
    {
        QTest::addColumn<QByteArray>("value");
        // The values are JSON texts holding the map as text, the form the app sends; this one is a
        // valid entry whose content does not parse.
        QTest::newRow("text, not json") << QByteArray("\"not json\"");
        QTest::newRow("array text") << QByteArray("\"[1]\"");
        // The escapes come off in layers: C++ leaves \" inside a JSON text, and that text decodes
        // to {"stage_01.1.2":"x"}, a map whose time is a text instead of a number.
        QTest::newRow("a time as text") << QByteArray("\"{\\\"stage_01.1.2\\\":\\\"x\\\"}\"");
        QTest::newRow("a number") << QByteArray("5");
    }

    void readMapThatIsNoMapIsNotStored()
    {
        QFETCH(QByteArray, value);
        const QString token = login(newDevice());
        // The inner dump makes the text {"stage_01.1.1":5}, the outer one quotes it, as
        // readMapBody() does.
        const std::string good = json(json{{"stage_01.1.1", 5}}.dump()).dump();
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"read_map", good}}), token).status, 200);
        const Reply r = call("POST", "/api/v1/sync/merge", syncBody({{"read_map", value.toStdString()}}), token);
        // The merge as a whole succeeds although its only entry is dropped, in contrast to the 400
        // that badBodiesChangeNothing() expects for malformed bodies.
        QCOMPARE(r.status, 200);
        QCOMPARE(entriesOf(r).at("read_map"), good);
    }
};

// Creates a QCoreApplication without a GUI, which the event loops of the network calls need. The
// include below is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(ServerTest)
#include "tst_server.moc"
