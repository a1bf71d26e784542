// The package's way to disk: names taken from URLs, the download and its
// limits, the private download folder, the digest of what arrived.

#include "update_test_fixture.h"

// Context, server, sample package and folders are members of the fixture. Tests that fetch
// something start the server, set an answer and then look at the returned Result and at the files
// left in m_downloads.
class TestUpdateDownload : public UpdateTestFixture
{
    Q_OBJECT
  private Q_SLOTS:
    // QtTest finds init and cleanup by name among the slots and calls them around every row, so
    // the fixture's setUp and tearDown are reached through these two.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // The file name comes from the URL's last path segment and must name a
    // file inside the download folder.
    void fileNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "https://h/dl/pathwend-30.zip"
                               << "pathwend-30.zip" << true;
        // The query has to be cut off before the last slash is looked for. Otherwise the slash
        // inside the token would make the name "b&x=1".
        QTest::newRow("query") << "https://h/dl/p.zip?token=a/b&x=1"
                               << "p.zip" << true;
        QTest::newRow("fragment") << "https://h/dl/p.zip#part"
                                  << "p.zip" << true;
        QTest::newRow("chinese") << "https://h/dl/路径-30.zip"
                                 << "路径-30.zip" << true;
        QTest::newRow("dots inside") << "https://h/p.v30.zip"
                                     << "p.v30.zip" << true;
        QTest::newRow("ends in slash") << "https://h/dl/"
                                       << "" << false;
        // With no path at all, the last slash is the one before the host, so the host becomes the
        // name.
        QTest::newRow("only host") << "https://h"
                                   << "h" << true;
        QTest::newRow("dot dot") << "https://h/dl/.."
                                 << ".." << false;
        QTest::newRow("dot") << "https://h/dl/."
                             << "." << false;
        // Two dots in a row are refused anywhere in the name, even where they do not lead out of
        // the folder.
        QTest::newRow("dot dot inside") << "https://h/dl/a..b.zip"
                                        << "a..b.zip" << false;
        // Windows takes the backslash as a separator, so this single URL segment would climb two
        // folders up.
        QTest::newRow("backslash up") << "https://h/dl/..\\..\\evil.exe"
                                      << "..\\..\\evil.exe" << false;
        QTest::newRow("backslash") << "https://h/dl/sub\\p.zip"
                                   << "sub\\p.zip" << false;
        // On Windows a letter and a colon select a drive, so the path would no longer be inside
        // the download folder.
        QTest::newRow("drive letter") << "https://h/dl/C:evil.zip"
                                      << "C:evil.zip" << false;
        QTest::newRow("drive letter lower") << "https://h/dl/d:p.zip"
                                            << "d:p.zip" << false;
        QTest::newRow("control char") << "https://h/dl/p\x01.zip"
                                      << "p\x01.zip" << false;
        QTest::newRow("newline") << "https://h/dl/p\n.zip"
                                 << "p\n.zip" << false;
        QTest::newRow("delete char") << "https://h/dl/p\x7f.zip"
                                     << "p\x7f.zip" << false;
        // Windows reserves these device names in any letter case and also with an extension. What
        // counts is the part before the first dot: "nul.tar.gz" is judged as "nul".
        QTest::newRow("CON") << "https://h/dl/CON"
                             << "CON" << false;
        QTest::newRow("con.zip") << "https://h/dl/con.zip"
                                 << "con.zip" << false;
        QTest::newRow("nul.tar.gz") << "https://h/dl/nul.tar.gz"
                                    << "nul.tar.gz" << false;
        QTest::newRow("Aux") << "https://h/dl/Aux"
                             << "Aux" << false;
        QTest::newRow("PRN") << "https://h/dl/PRN.zip"
                             << "PRN.zip" << false;
        QTest::newRow("COM1") << "https://h/dl/COM1.zip"
                              << "COM1.zip" << false;
        QTest::newRow("lpt9") << "https://h/dl/lpt9"
                              << "lpt9" << false;
        // A space before the dot does not help: "CON " is still taken as the device.
        QTest::newRow("CON space") << "https://h/dl/CON .zip"
                                   << "CON .zip" << false;
        // The whole part before the dot must match, so a longer word that merely begins with a
        // device name passes.
        QTest::newRow("console is fine") << "https://h/dl/console.zip"
                                         << "console.zip" << true;
        // The port names are COM with one digit; "COM10" is an ordinary name.
        QTest::newRow("COM10 is fine") << "https://h/dl/COM10.zip"
                                       << "COM10.zip" << true;
        // Percent codes are not decoded. "%2F" stays three characters of one file name and never
        // becomes a separator.
        QTest::newRow("encoded slash stays text") << "https://h/dl/a%2Fb.zip"
                                                  << "a%2Fb.zip" << true;
        // Refused because of the two literal dots before the last "%2F", not because of the
        // encoded ones.
        QTest::newRow("encoded dots") << "https://h/dl/%2E%2E%2F..%2Fx"
                                      << "%2E%2E%2F..%2Fx" << false;
    }
    void fileNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(UpdateFiles::_fileNameFromUrl(url), name);
        QCOMPARE(UpdateFiles::isSafeFileName(name), safe);
        if (!safe) {
            // Refused before any request; nothing written anywhere.
            startServer();
            const QString served = m_server->baseUrl() + url.mid(QStringLiteral("https://h").size());
            QVERIFY(!download(served).ok());
            QCOMPARE(m_server->requests().size(), 0);
            QVERIFY(downloadedFiles().isEmpty());
        }
    }

    // Streamed to disk, with progress per chunk only when a length was announced.
    void downloads_data()
    {
        QTest::addColumn<bool>("announce");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("savedAs");
        QTest::newRow("with length") << true << "/dl/pathwend-30.zip"
                                     << "pathwend-30.zip";
        QTest::newRow("without length") << false << "/dl/pathwend-30.zip"
                                        << "pathwend-30.zip";
        QTest::newRow("query string") << true << "/dl/pathwend-30.zip?sig=abc/def&e=1"
                                      << "pathwend-30.zip";
    }
    void downloads()
    {
        QFETCH(bool, announce);
        QFETCH(QString, path);
        QFETCH(QString, savedAs);
        startServer();
        QList<QByteArray> chunks;
        // Cuts the package into pieces of 256 KiB; mid() returns a shorter last piece when the
        // size is not a multiple.
        for (qsizetype at = 0; at < m_package.size(); at += 256 * 1024)
            chunks.append(m_package.mid(at, 256 * 1024));
        // Registered without the query, although the request of the third row carries one.
        m_server->setAnswer(QStringLiteral("/dl/pathwend-30.zip"), Answer::streamed(chunks, 5, announce));
        // An older file of the same name is replaced.
        QVERIFY(UpdateFiles::_prepareDownloadDir().ok());
        {
            // The inner block closes the file, and so flushes it, before the download starts. None
            // of the old bytes may show up in the comparison with m_package.
            QFile old(QDir(m_downloads).filePath(savedAs));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(10 * 1024 * 1024, 'x'));
        }

        QList<double> progress;
        const Result<QString> file = download(m_server->baseUrl() + path, &progress);
        QVERIFY2(file.ok(), qPrintable(file.error()));
        QCOMPARE(QFileInfo(file.value()).fileName(), savedAs);
        QCOMPARE(QFileInfo(file.value()).absolutePath(), QFileInfo(m_downloads).absoluteFilePath());
        QCOMPARE(readAll(file.value()), m_package);
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(!m_server->requests().constFirst().hasHeader("Authorization"));
        // Progress is a fraction of the announced length: above 0, strictly rising and exactly 1.0
        // at the end. Without a length there is nothing to divide by, so the callback is never
        // called.
        if (announce) {
            QVERIFY(progress.size() >= 2);
            for (qsizetype i = 1; i < progress.size(); ++i)
                QVERIFY(progress.at(i) > progress.at(i - 1));
            QVERIFY(progress.constFirst() > 0.0);
            QCOMPARE(progress.constLast(), 1.0);
        } else {
            QVERIFY(progress.isEmpty());
        }
    }

    // Every way a download fails leaves no file behind.
    void downloadFailures_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("breakOff");
        // Announces the full length, sends two pieces of 64 KiB and then goes quiet. One row has
        // the connection cut after that; the other leaves it open, so the download must give up by
        // itself.
        Answer stall = Answer::streamed({QByteArray(64 * 1024, 'a'), QByteArray(64 * 1024, 'b')}, 5, true);
        stall.stallAfterChunks = true;
        QTest::newRow("status 404") << Answer::code(404, "missing") << false;
        QTest::newRow("status 500") << Answer::code(500) << false;
        // A partial answer is refused although 206 is a success code, since the file would not be
        // the whole package.
        QTest::newRow("status 206") << Answer::code(206, "part") << false;
        QTest::newRow("no response") << Answer::noAnswer() << false;
        QTest::newRow("body breaks off") << stall << true;
        QTest::newRow("body stalls") << stall << false;
    }
    void downloadFailures()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, breakOff);
        startServer();
        m_server->setAnswer(QStringLiteral("/dl/p.zip"), answer);
        FakeServer *server = m_server.get();
        bool broken = false;
        const Result<QString> file =
            wait(PackageDownload::downloadFile(m_ctx, m_server->baseUrl() + QStringLiteral("/dl/p.zip"), [&](double) {
                // The progress callback tells the test that part of the body has arrived. The flag
                // lets it schedule the break only once, however many pieces follow.
                if (breakOff && !broken) {
                    broken = true;
                    const auto sockets = server->findChildren<QTcpSocket *>();
                    // The delay keeps the sockets from being aborted inside the download's own
                    // callback. The list is copied into the lambda, and with the server as context
                    // object the timer dies with it.
                    QTimer::singleShot(50, server, [sockets] {
                        for (QTcpSocket *s : sockets)
                            s->abort();
                    });
                }
            }));
        QVERIFY(!file.ok());
        QVERIFY(downloadedFiles().isEmpty());
        // Makes sure the row tested what it says: without a progress call the connection would
        // never have been cut, and the failure would have had another cause.
        if (breakOff)
            QVERIFY(broken);
    }

    void downloadFolder()
    {
        QVERIFY(!QFileInfo::exists(m_downloads));
        QCOMPARE(UpdateFiles::_prepareDownloadDir().valueOr({}), m_downloads);
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        // The mask drops the bits for the current user, which QFileInfo reports besides those for
        // owner, group and others.
        QCOMPARE(QFileInfo(m_downloads).permissions() & (ownerOnly | others), ownerOnly);
        // A folder left with wider rights is narrowed.
        QVERIFY(QFile::setPermissions(m_downloads, ownerOnly | others));
        QVERIFY(UpdateFiles::_prepareDownloadDir().ok());
        QCOMPARE(QFileInfo(m_downloads).permissions() & (ownerOnly | others), ownerOnly);
        // A link in its place, or a file, is not used.
        QVERIFY(QDir(m_downloads).removeRecursively());
        // The link points to a folder that exists, so a check that simply follows links would
        // accept it.
        QVERIFY(QFile::link(m_tmp->path(), m_downloads));
        QVERIFY(!UpdateFiles::_prepareDownloadDir().ok());
        // Removes the link itself and leaves its target, the temporary folder, alone.
        QVERIFY(QFile::remove(m_downloads));
        QFile f(m_downloads);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(!UpdateFiles::_prepareDownloadDir().ok());
        // Without a set folder: the app-local data folder's "pathwend-updates".
        UpdateSetup::current().downloadDir.clear();
        QCOMPARE(QFileInfo(UpdateFiles::downloadDir()).fileName(), QStringLiteral("pathwend-updates"));
    }

    void sha256()
    {
        const QString path = m_tmp->filePath(QStringLiteral("pkg.zip"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_package);
        f.close();
        const QString digest = hexSha256(m_package);
        QCOMPARE(wait(PackageVerifier::sha256Of(path)).valueOr({}), digest);

        // verifySha256 yields a plain bool, so a file that cannot be read and a digest that
        // differs look the same to the caller; sha256Of reports the unreadable file as an error.
        const auto verify = [&](const QString &file, const QString &expected) {
            return QCoro::waitFor(PackageVerifier::verifySha256(file, expected));
        };
        QVERIFY(verify(path, digest));
        // Upper and lower case are equal, but nothing is trimmed: a blank or newline around the
        // digest makes it fail.
        QVERIFY(verify(path, digest.toUpper()));
        // A missing digest counts as a mismatch, never as nothing to check.
        QVERIFY(!verify(path, QString()));
        QVERIFY(!verify(path, QStringLiteral("")));
        QVERIFY(!verify(path, QLatin1Char(' ') + digest));
        QVERIFY(!verify(path, digest + QLatin1Char('\n')));
        QVERIFY(!verify(path, hexSha256("other")));
        QVERIFY(!verify(m_tmp->filePath(QStringLiteral("missing.zip")), digest));
        QVERIFY(!wait(PackageVerifier::sha256Of(m_tmp->filePath(QStringLiteral("missing.zip")))).ok());
        // An empty file has the well-known digest.
        QFile e(m_tmp->filePath(QStringLiteral("empty")));
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.close();
        QCOMPARE(wait(PackageVerifier::sha256Of(e.fileName())).valueOr({}),
                 QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    }

    // Packages left from an earlier run (a failed update, one the installer
    // never took) are removed at start; the folder itself stays.
    void leftoverPackagesCleared()
    {
        QVERIFY(UpdateFiles::_prepareDownloadDir().ok());
        // The second name has a doubled extension, so clearing must not depend on a particular
        // form of name. Each QFile closes at the end of its turn; Windows would not delete a file
        // that is still open.
        for (const char *name : {"p.zip", "pathwend-30.zip.zip"}) {
            QFile f(QDir(m_downloads).filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("partial");
        }
        QVERIFY(UpdateFiles::clearDownloads().ok());
        QVERIFY(downloadedFiles().isEmpty());
        QVERIFY(QFileInfo(m_downloads).isDir());
        // "清除缓存" and the download name the same folder.
        UpdateSetup::current().downloadDir.clear();
        // No folder is set at this point, so both sides have to arrive at the same default on
        // their own.
        QCOMPARE(CacheFolders::forThisProgram().updateDownloads, UpdateFiles::downloadDir());
    }
};

QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "tst_update_download.moc"
