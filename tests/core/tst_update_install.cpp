// From an offer to the installer: the chain with each outcome's message, the
// installer script and its start, signatures, tampered packages, hostile offers.

#include "update_test_fixture.h"

#include <QSignalSpy>

// Runs update offers through UpdateService, UpdateChecker and InstallerHandoff against a local
// HTTPS server and judges each by what it leaves behind: the result message, the requests the
// server saw, the files in the download folder and the recorded launcher calls. The fixture's
// setUp() and tearDown() frame each row. Tests that download call startServer() first, because the
// URL in an offer can be built only once the server has its base URL. The package is random bytes
// held in m_package; digests and signatures are computed from it, so a row decides which check has
// to fail.
class TestUpdateInstall : public UpdateTestFixture
{
    Q_OBJECT
  private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test, so no row sees
    // files, launcher calls or settings left by the row before.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // The chain from URL to installer, with each outcome's message.
    void performUpdate_data()
    {
        QTest::addColumn<QString>("url");    // the server: %1 over http, %2 its base, %3 host:port
        QTest::addColumn<QString>("sha256"); // "good": the package's digest
        QTest::addColumn<QString>("message");
        // 0 means the offer was turned down without a request reaching the server; 1 means the
        // package was asked for once, with no second try after a failure.
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("fileKept");

        // A marker, not a digest: the data function runs before init(), so m_package is not yet
        // filled for the row. The test body replaces the marker.
        const QString good = QStringLiteral("good");
        QTest::newRow("empty URL") << "" << good << text(UpdateMessages::emptyUrl) << 0 << false;
        QTest::newRow("http refused") << "http://127.0.0.1:1/dl/p.zip" << good << text(UpdateMessages::insecureUrl) << 0
                                      << false;
        // The same refusal with a host that does exist, so the result cannot come from an
        // unreachable address.
        QTest::newRow("http to the server refused")
            << "%1/dl/p.zip" << good << text(UpdateMessages::insecureUrl) << 0 << false;
        QTest::newRow("ftp refused") << "ftp://h/p.zip" << good << text(UpdateMessages::insecureUrl) << 0 << false;
        // URL schemes ignore case, so a plain comparison with "https" would wrongly turn this
        // offer down.
        QTest::newRow("capital HTTPS passes")
            << "HTTPS://%3/dl/p.zip" << good << text(UpdateMessages::installing) << 1 << true;
        QTest::newRow("installs") << "%2/dl/p.zip" << good << text(UpdateMessages::installing) << 1 << true;
        // hexSha256() gives lower-case digits; this row makes sure the digest comparison accepts
        // the same value in capitals.
        QTest::newRow("upper-case digest") << "%2/dl/p.zip"
                                           << "GOOD" << text(UpdateMessages::installing) << 1 << true;
        // With nothing after the last slash there is no name to save the file under, so the
        // download fails before a request is made.
        QTest::newRow("URL ends in slash") << "%2/dl/" << good << text(UpdateMessages::downloadFailed) << 0 << false;
        QTest::newRow("missing file: 404")
            << "%2/dl/none.zip" << good << text(UpdateMessages::downloadFailed) << 1 << false;
        // CON is a reserved device name on Windows and cannot serve as a file name. It too is
        // refused before the first request.
        QTest::newRow("hostile name") << "%2/dl/CON" << good << text(UpdateMessages::downloadFailed) << 0 << false;
        // A well-formed digest, but of other bytes: the package arrives in full, fails the
        // comparison and must be gone afterwards.
        QTest::newRow("digest differs") << "%2/dl/p.zip" << hexSha256("x") << text(UpdateMessages::verifyFailed) << 1
                                        << false;
        // A missing digest counts as a failed verification, not as one to skip.
        QTest::newRow("no digest") << "%2/dl/p.zip"
                                   << "" << text(UpdateMessages::verifyFailed) << 1 << false;
    }
    void performUpdate()
    {
        QFETCH(QString, url);
        QFETCH(QString, sha256);
        QFETCH(QString, message);
        QFETCH(int, requests);
        QFETCH(bool, fileKept);
        startServer();
        m_server->setAnswer(QStringLiteral("/dl/p.zip"), Answer::code(200, m_package));
        const QString host = m_server->baseUrl().mid(QStringLiteral("https://").size());
        url.replace(QStringLiteral("%1"), QStringLiteral("http://") + host);
        url.replace(QStringLiteral("%2"), m_server->baseUrl());
        url.replace(QStringLiteral("%3"), host);
        if (sha256 == u"good")
            sha256 = hexSha256(m_package);
        else if (sha256 == u"GOOD")
            sha256 = hexSha256(m_package).toUpper();

        // The installation says it runs, then that it has ended, whatever the outcome.
        UpdateService updates(m_ctx);
        // The spy has to be connected before the update runs, or the first of the two changes
        // would be missed.
        QSignalSpy installing(&updates, &UpdateService::installingChanged);
        const UpdateAttempt r = QCoro::waitFor(updates.performUpdate(offer(url, sha256), [](double) {}));
        QCOMPARE(installing.size(), 2);
        QVERIFY(!updates.installing());
        QCOMPARE(r.message, message);
        // Success and message must agree: the installing message is the one that goes with
        // success, and the launcher count below follows from it.
        QCOMPARE(r.success, message == text(UpdateMessages::installing));
        QCOMPARE(m_server->requests().size(), requests);
        QCOMPARE(downloadedFiles(), fileKept ? QStringList{QStringLiteral("p.zip")} : QStringList{});
        QCOMPARE(m_launcher->calls.size(), r.success ? 1 : 0);
    }

    // The installer as written and started: the script byte for byte, and
    // the six arguments in order.
    void installer()
    {
        // The macro is joined to the path as adjacent string literals, so the build has to define
        // it as a quoted string.
        QFile expectedFile(QStringLiteral(PATHWEND_SOURCE_DIR "/tests/core/data/updater.ps1"));
        QVERIFY(expectedFile.open(QIODevice::ReadOnly));
        const QByteArray expected = expectedFile.readAll();
        QCOMPARE(QByteArray(kInstallerScript), expected);

        // An older script is replaced.
        const QString script = QDir(m_programDir).filePath(QStringLiteral("updater.ps1"));
        {
            // The old text is deliberately longer than the new one. Writing over it without
            // truncating would leave a tail of '#', which the comparison after the handoff would
            // find. The block closes the file before the handoff opens the same path.
            QFile old(script);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("Start-Sleep 2\r\nold script with more text than the new one has, by far............" +
                      QByteArray(4096, '#'));
        }
        // A path and no more: no file is created there, and the handoff is still expected to
        // succeed.
        const QString package = m_tmp->filePath(QStringLiteral("pathwend-30.zip"));
        const UpdateAttempt r = InstallerHandoff::applyWindows(*m_ctx, package);
        QVERIFY(r.success);
        QCOMPARE(r.message, text(UpdateMessages::installing));
        QCOMPARE(readAll(script), expected);
        // The file was opened without the Text flag, so line ends are seen as stored. A copy
        // converted to CRLF fails here.
        QVERIFY(!expected.contains('\r'));
        QVERIFY(expected.endsWith("}\n"));
        // The cast matters where char is signed: a byte such as 0xE9 would be negative there and
        // slip under 0x80. Windows PowerShell 5.1 reads a script without a byte order mark in the
        // system's code page, so other characters could change meaning.
        for (const char c : expected)
            QVERIFY2(uchar(c) < 0x80, "the script must stay ASCII for Windows PowerShell 5.1");

        QCOMPARE(m_launcher->calls.size(), 1);
        const auto &call = m_launcher->calls.constFirst();
        QCOMPARE(call.program, QStringLiteral("powershell.exe"));
        // PowerShell hands whatever follows -File to the script, so the policy switch has to come
        // before it, and the program folder and the package become the script's own arguments in
        // that order.
        QCOMPARE(call.arguments,
                 (QStringList{"-ExecutionPolicy", "Bypass", "-File", QDir::toNativeSeparators(script),
                              QDir::toNativeSeparators(m_programDir), QDir::toNativeSeparators(package)}));
    }

    void installerFailures()
    {
        const QString package = m_tmp->filePath(QStringLiteral("p.zip"));
        // The launcher refuses at once.
        m_launcher->result = false;
        UpdateAttempt r = InstallerHandoff::applyWindows(*m_ctx, package);
        QVERIFY(!r.success);
        QCOMPARE(r.message, text(UpdateMessages::launcherFailed));
        // This machine has no PowerShell: the real launcher fails at once.
        m_ctx->launcher = std::make_shared<SystemProcessLauncher>();
        r = InstallerHandoff::applyWindows(*m_ctx, package);
        QVERIFY(!r.success);
        QCOMPARE(r.message, text(UpdateMessages::launcherFailed));
        // The script cannot be written: nothing is started.
        auto recording = std::make_shared<RecordingProcessLauncher>();
        // Back to a recorder, so that the empty call list at the end can show that no start was
        // attempted.
        m_ctx->launcher = recording;
        // The parent folders are missing as well, so opening the script for writing fails.
        UpdateSetup::current().programDir = m_tmp->filePath(QStringLiteral("no/such/folder"));
        r = InstallerHandoff::applyWindows(*m_ctx, package);
        QCOMPARE(r.message, text(UpdateMessages::launcherFailed));
        QVERIFY(recording->calls.isEmpty());
    }

    // With a public key built in, the package must carry a valid signature of
    // that key; anything else is a failed verification and the file goes.
    void signatures_data()
    {
        QTest::addColumn<bool>("keyBuiltIn");
        QTest::addColumn<QString>("signature"); // "good", "other key", "tampered" or literal
        QTest::addColumn<bool>("installs");
        QTest::newRow("key, good signature") << true << "good" << true;
        QTest::newRow("key, other key's signature") << true << "other key" << false;
        QTest::newRow("key, signature of other bytes") << true << "tampered" << false;
        QTest::newRow("key, no signature") << true << "" << false;
        QTest::newRow("key, not base64") << true << "!!not base64!!" << false;
        // Valid base64 this time, but too few bytes for a signature: the length has to be handled,
        // not just the decoding.
        QTest::newRow("key, short signature") << true << "c2hvcnQ=" << false;
        QTest::newRow("no key, no signature") << false << "" << true;
        // Without a key the signature is not looked at, so even text that is not base64 does not
        // stop the install; the digest alone decides.
        QTest::newRow("no key, any signature") << false << "!!" << true;
    }
    void signatures()
    {
        QFETCH(bool, keyBuiltIn);
        QFETCH(QString, signature);
        QFETCH(bool, installs);
        const auto keys = PackageSignature::generateKeyPair();
        const auto otherKeys = PackageSignature::generateKeyPair();
        QCOMPARE(keys.publicKey.size(), 32);
        // The setup is shared by the whole process. tearDown() puts the default back, so the key
        // does not reach the rows without one.
        if (keyBuiltIn)
            UpdateSetup::current().publicKeyBase64 = keys.publicKey.toBase64();
        // "tampered" signs the package plus one byte with the right key: a well-formed signature
        // that covers other data. Literal values pass through unchanged.
        if (signature == u"good")
            signature = QString::fromLatin1(signWith(m_package, keys.secretKey));
        else if (signature == u"other key")
            signature = QString::fromLatin1(signWith(m_package, otherKeys.secretKey));
        else if (signature == u"tampered")
            signature = QString::fromLatin1(signWith(m_package + "!", keys.secretKey));

        startServer();
        m_server->setAnswer(QStringLiteral("/dl/p.zip"), Answer::code(200, m_package));
        // The digest is right in each row, so a failed verification here can only come from the
        // signature.
        const UpdateAttempt r =
            perform(offer(m_server->baseUrl() + QStringLiteral("/dl/p.zip"), hexSha256(m_package), signature));
        QCOMPARE(r.message, text(installs ? UpdateMessages::installing : UpdateMessages::verifyFailed));
        QCOMPARE(downloadedFiles().size(), installs ? 1 : 0);
        QCOMPARE(m_launcher->calls.size(), installs ? 1 : 0);
    }

    // A package whose bytes were changed on the way (digest announced for
    // the original) is refused and removed even without a key.
    void tamperedPackage()
    {
        startServer();
        QByteArray tampered = m_package;
        // Flipping one bit always changes the byte and keeps the length, so a size check would not
        // notice it; the digest must.
        tampered[1000] = char(tampered[1000] ^ 0x20);
        m_server->setAnswer(QStringLiteral("/dl/p.zip"), Answer::code(200, tampered));
        const UpdateAttempt r = perform(offer(m_server->baseUrl() + QStringLiteral("/dl/p.zip"), hexSha256(m_package)));
        QCOMPARE(r.message, text(UpdateMessages::verifyFailed));
        QVERIFY(downloadedFiles().isEmpty());
        QVERIFY(m_launcher->calls.isEmpty());
    }

    // Hostile offers from the check to the installer: each ends with nothing
    // installed and no file left in the download folder.
    void hostileOffers_data()
    {
        QTest::addColumn<bool>("checkOverHttp");
        QTest::addColumn<qint64>("sizeBytes"); // -1: not announced
        QTest::addColumn<int>("delivery");     // 0 whole, 1 chunked without a length, 2 a trickle
        QTest::addColumn<bool>("installs");
        // The length of m_package as setUp() makes it, 3145851 bytes. Keep the two in step, or the
        // rows built on size - 1 and size / 2 lose their meaning.
        const qint64 size = 3 * 1024 * 1024 + 123;
        QTest::newRow("check over http, no key") << true << size << 0 << false;
        // One byte over the limit is enough: 3145851 announced by the server against 3145850 in
        // the offer.
        QTest::newRow("longer than size_bytes, length announced") << false << size - 1 << 0 << false;
        // With no length in the answer, the excess shows only while the bytes arrive, so the limit
        // of 1572925 has to be applied during the transfer.
        QTest::newRow("longer than size_bytes, no length") << false << size / 2 << 1 << false;
        QTest::newRow("a trickle") << false << size << 2 << false;
        QTest::newRow("sound offer installs") << false << size << 1 << true;
        QTest::newRow("sound offer without size_bytes") << false << qint64(-1) << 0 << true;
    }
    void hostileOffers()
    {
        QFETCH(bool, checkOverHttp);
        QFETCH(qint64, sizeBytes);
        QFETCH(int, delivery);
        QFETCH(bool, installs);
        startServer(); // serves the package over https
        // The check has a server of its own, so it can run over http while the package stays on
        // https and the check alone is at fault.
        FakeServer checkServer(checkOverHttp ? FakeServer::Mode::Http : FakeServer::Mode::Https);
        QVERIFY(checkServer.start());
        QVERIFY(m_ctx->prefs->setString("api_base_url", checkServer.baseUrl()));
        std::static_pointer_cast<MemorySecureStore>(m_ctx->secure)->values.insert("device_id", "d");
        // A window short enough for a test; the trickle brings 1 KB every 20 ms.
        UpdateSetup::current().progressWindowMs = 300;

        QList<QByteArray> chunks;
        // 256 KB pieces make 13 chunks. The trickle makes 3073, which at 20 ms each would take
        // about 61 seconds. It must be given up although bytes keep coming.
        const qsizetype piece = delivery == 2 ? 1024 : 256 * 1024;
        for (qsizetype at = 0; at < m_package.size(); at += piece)
            chunks.append(m_package.mid(at, piece));
        m_server->setAnswer(QStringLiteral("/dl/p.zip"), delivery == 0
                                                             ? Answer::code(200, m_package)
                                                             : Answer::streamed(chunks, delivery == 2 ? 20 : 1, false));
        nlohmann::json latest = {{"version_code", 30},
                                 {"download_url", (m_server->baseUrl() + QStringLiteral("/dl/p.zip")).toStdString()},
                                 {"sha256", hexSha256(m_package).toStdString()}};
        // For -1 the field is left out altogether rather than sent as a negative number.
        if (sizeBytes >= 0)
            latest["size_bytes"] = sizeBytes;
        const nlohmann::json answer = {{"update_available", true}, {"latest", latest}};
        checkServer.setAnswer(QStringLiteral("/api/v1/update/check"),
                              Answer::json(QByteArray::fromStdString(answer.dump())));

        Settings settings(m_ctx);
        UpdateChecker checker(m_ctx, &settings);
        const UpdateCheck check = QCoro::waitFor(checker.checkForUpdate(true));
        // An answer fetched over http without a key must not count as an offer at all, so that row
        // skips the install and goes straight to the last two checks.
        QCOMPARE(check.available(), !checkOverHttp);
        if (check.available()) {
            const UpdateAttempt r = perform(check.info());
            QCOMPARE(r.message, text(installs ? UpdateMessages::installing : UpdateMessages::downloadFailed));
        }
        QCOMPARE(m_launcher->calls.size(), installs ? 1 : 0);
        QCOMPARE(downloadedFiles(), installs ? QStringList{QStringLiteral("p.zip")} : QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestUpdateInstall)
#include "tst_update_install.moc"
