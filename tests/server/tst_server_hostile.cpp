// The server under clients that do not play fair: malformed and hostile
// requests, probes of its bounds, a stalled or restarted database, kill -9.

#include "server_fixture.h"

class HostileClientTest : public ServerFixture
{
    static constexpr const char *kReport = "{\"stage\":\"stage_01\",\"section\":\"1.1\"}";

    Q_OBJECT

    // `n` kept-alive connections to the server; fewer when one could not connect.
    std::vector<std::unique_ptr<QTcpSocket>> connected(int n) const
    {
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < n; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
            if (!s->waitForConnected(3000))
                break;
            sockets.push_back(std::move(s));
        }
        return sockets;
    }

  private slots:
    void initTestCase() { setUpServer(); }
    void cleanupTestCase() { tearDownServer(); }

    // Refused from the head alone: the body is neither awaited nor kept.
    void rawHttpRefusals_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::newRow("announced body over the limit, not sent")
            << QByteArray("POST /api/v1/sync/push HTTP/1.1\r\nHost: x\r\nContent-Length: 50000000\r\n\r\n{")
            << QByteArray("HTTP/1.1 413");
        QTest::newRow("chunked body")
            << QByteArray("POST /api/v1/sync/push HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n")
            << QByteArray("HTTP/1.1 411");
        QTest::newRow("bad request line") << QByteArray("GET nothing\r\n\r\n") << QByteArray("HTTP/1.1 400");
        QTest::newRow("bad content length")
            << QByteArray("POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n") << QByteArray("HTTP/1.1 400");
        QTest::newRow("two content lengths")
            << QByteArray("POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n")
            << QByteArray("HTTP/1.1 400");
        QTest::newRow("head over the limit")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nX: " + QByteArray(20000, 'a') + "\r\n\r\n")
            << QByteArray("HTTP/1.1 431");
        QTest::newRow("unknown path") << QByteArray("GET /api/v1/none HTTP/1.1\r\nHost: x\r\n\r\n")
                                      << QByteArray("HTTP/1.1 404");
        QTest::newRow("bare CR in a header")
            << QByteArray("GET /healthz HTTP/1.1\r\nHost: x\r\nX: a\rb\r\n\r\n") << QByteArray("HTTP/1.1 400");
        QTest::newRow("NUL in a header")
            << QByteArray("GET /healthz HTTP/1.1\r\nHost: x\r\nX: a@b\r\n\r\n").replace('@', '\0')
            << QByteArray("HTTP/1.1 400");
        QTest::newRow("control character in a header")
            << QByteArray("GET /healthz HTTP/1.1\r\nHost: x\r\nX: a\x01\r\n\r\n") << QByteArray("HTTP/1.1 400");
        QTest::newRow("NUL in the target")
            << QByteArray("GET /heal@thz HTTP/1.1\r\nHost: x\r\n\r\n").replace('@', '\0') << QByteArray("HTTP/1.1 400");
        QTest::newRow("control character in the target")
            << QByteArray("GET /heal\x7fthz HTTP/1.1\r\nHost: x\r\n\r\n") << QByteArray("HTTP/1.1 400");
        QTest::newRow("HTTP/1.1 without Host")
            << QByteArray("GET /healthz HTTP/1.1\r\n\r\n") << QByteArray("HTTP/1.1 400");
        QTest::newRow("bare LF lines: answered")
            << QByteArray("GET /healthz HTTP/1.1\nHost: x\n\n") << QByteArray("HTTP/1.1 200");
        QTest::newRow("wrong method: 405 with Allow")
            << QByteArray("DELETE /api/v1/sync/push HTTP/1.1\r\nHost: x\r\n\r\n")
            << QByteArray("HTTP/1.1 405 Method Not Allowed\r\n.*\r\nAllow: POST\r\n");
    }

    void rawHttpRefusals()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, statusLine);
        const QByteArray answer = rawExchange(request);
        QVERIFY2(
            QRegularExpression("^" + QString::fromLatin1(statusLine), QRegularExpression::DotMatchesEverythingOption)
                .match(QString::fromLatin1(answer))
                .hasMatch(),
            answer.left(200).constData());
        QCOMPARE(call("GET", "/healthz").status, 200); // the server is still there
    }

    // Hostile clients: whatever one does, another reader from another address is
    // answered within 500 ms, and the server's memory stays within its bound
    // (per connection: its 16 kB pool and the one answer being sent).
    void hostileClients_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<int>("status"); // what the probe itself is answered
        QTest::newRow("array nested 60,000 deep") << "deep" << 400;
        QTest::newRow("login with 95,000 keys") << "wide" << 200;
        QTest::newRow("read map of 40,000 marks in ten pushes") << "long read map" << 200;
        QTest::newRow("NUL in a report field") << "nul report" << 400;
        QTest::newRow("2,300 pipelined pulls never read") << "unread pulls" << 0;
        QTest::newRow("300 unfinished heads from one address") << "unfinished heads" << 0;
        QTest::newRow("database held by a lock") << "stalled database" << 503;
        QTest::newRow("report while the database is held") << "stalled report" << 503;
        QTest::newRow("access log nobody reads") << "unread log" << 0;
    }

    void hostileClients()
    {
        QFETCH(QString, probe);
        QFETCH(int, status);
        constexpr qint64 kMemoryBoundKb = 48 * 1024;
        QProcess own; // the stall gets an instance with a short statement time-out
        int port = port_;
        QProcess *server = &server_;
        int logReader = -1;
        if (probe == "stalled database" || probe == "stalled report") {
            QVERIFY(startServer({"--db-timeout-ms", "1500"}, &own, &port));
            server = &own;
        } else if (probe == "unread log") {
            // A pipe opened for reading and never read until the end.
            const QByteArray fifo = QFile::encodeName(dir_.filePath("log.fifo"));
            QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
            logReader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(logReader >= 0);
            QVERIFY(startServer({"--log", QString::fromLocal8Bit(fifo)}, &own, &port));
            server = &own;
        }
        const QString token = login(newDevice(), "/api/v1/auth/device-login", port);
        QVERIFY(!token.isEmpty());
        const qint64 rssBefore = residentKb(*server);
        QTcpSocket attacker;
        attacker.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        QVERIFY(attacker.waitForConnected(3000));
        std::vector<std::unique_ptr<QTcpSocket>> crowd;
        QSqlDatabase holder;

        if (probe == "deep") {
            const QByteArray deep = QByteArray(60000, '[') + QByteArray(60000, ']');
            attacker.write(rawRequest("POST", "/api/v1/sync/push", syncBody({{"k", deep.toStdString()}}), token));
        } else if (probe == "wide") {
            std::string body = "{\"deviceId\":\"" + newDevice().toStdString() + "\"";
            char key[16];
            for (int i = 0; i < 95000; ++i) {
                std::snprintf(key, sizeof key, ",\"k%05d\":0", i);
                body += key;
            }
            attacker.write(rawRequest("POST", "/api/v1/auth/device-login", QByteArray::fromStdString(body + "}")));
        } else if (probe == "long read map") {
            for (int i = 0; i < 9; ++i)
                QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"read_map", readMapOf(i * 4000, 4000)}}), token)
                             .status,
                         200);
            attacker.write(
                rawRequest("POST", "/api/v1/sync/merge", syncBody({{"read_map", readMapOf(36000, 4000)}}), token));
        } else if (probe == "nul report") {
            attacker.write(rawRequest("POST", "/api/v1/content/read",
                                      "{\"stage\":\"stage_01\",\"section\":\"1\\u00001\"}", token));
        } else if (probe == "unread pulls") {
            // Each answer is a read map of 4,096 marks (about 100 kB).
            QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"read_map", readMapOf(0, 4096)}}), token).status,
                     200);
            QByteArray pulls;
            while (pulls.size() < 235 * 1024)
                pulls += rawRequest("GET", "/api/v1/sync/pull", {}, token);
            attacker.setReadBufferSize(1);
            attacker.write(pulls);
        } else if (probe == "unfinished heads") {
            for (int i = 0; i < 300; ++i) {
                auto s = std::make_unique<QTcpSocket>();
                s->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
                s->write("GET /api/v1/sync/pull HTTP/1.1\r\nHost: x\r\n");
                crowd.push_back(std::move(s));
            }
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return std::all_of(crowd.begin(), crowd.end(), [](const auto &s) {
                        return s->state() != QAbstractSocket::ConnectingState && s->bytesToWrite() == 0;
                    });
                },
                10000));
        } else if (probe == "unread log") {
            QByteArray requests;
            for (int i = 0; i < 10000; ++i)
                requests += rawRequest("GET", "/none");
            attacker.write(requests);
        } else if (probe == "stalled database") {
            holder = lockTable("entries");
            QVERIFY2(holder.isOpen(), "the test could not take the lock");
            attacker.write(rawRequest("POST", "/api/v1/sync/push", syncBody({{"k", "1"}}), token));
        } else if (probe == "stalled report") {
            holder = lockTable("reports");
            QVERIFY2(holder.isOpen(), "the test could not take the lock");
            attacker.write(rawRequest("POST", "/api/v1/content/read", kReport, token));
        }

        // The probe's bytes go out before the other reader asks (all the server takes of them).
        while (attacker.bytesToWrite() > 0 && attacker.waitForBytesWritten(2000)) {
        }
        // Meanwhile another reader is served at once.
        qint64 ms = 0;
        QCOMPARE(otherClient(port, "/api/v1/update/check?platform=windows&version_code=1", &ms), 200);
        QVERIFY2(ms < 500, qPrintable(QString::number(ms) + " ms"));

        if (status)
            QCOMPARE(readStatus(attacker), status);
        qInfo("%s: the other reader waited %lld ms; the server grew by %lld kB", qPrintable(probe), ms,
              residentKb(*server) - rssBefore);
        if (probe == "long read map") {
            const json map = json::parse(json::parse(entriesOf(pull(token)).at("read_map")).get<std::string>());
            QCOMPARE(map.size(), size_t(4096)); // capped; the first marks kept
            QVERIFY(map.contains("s0") && !map.contains("s36000"));
        } else if (probe == "unread pulls") {
            QVERIFY(!QTest::qWaitFor([&] { return residentKb(*server) - rssBefore > kMemoryBoundKb; }, 1500));
        } else if (probe == "unfinished heads") {
            // Past the limit per address the connections are closed, not queued.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return std::count_if(crowd.begin(), crowd.end(), [](const auto &s) {
                               return s->state() == QAbstractSocket::UnconnectedState;
                           }) >= 300 - 128;
                },
                5000));
        } else if (probe == "unread log") {
            // Every request answered while the log's reader slept; the lines that
            // did not fit are counted in the log once it is read again.
            QByteArray answers;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    answers += attacker.readAll();
                    return answers.count("HTTP/1.1 404") == 10000;
                },
                20000));
            QByteArray log;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    char buffer[65536];
                    for (ssize_t n; (n = ::read(logReader, buffer, sizeof buffer)) > 0;)
                        log.append(buffer, n);
                    return log.contains("\"event\":\"log_lines_dropped\"");
                },
                10000));
            ::close(logReader);
        } else if (probe == "stalled database") {
            holder.rollback();
            holder.close();
            QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"k", "1"}}), token, port).status, 200);
        } else if (probe == "stalled report") {
            holder.rollback();
            holder.close();
            QCOMPARE(call("POST", "/api/v1/content/read", kReport, token, port).status, 200);
            QCOMPARE(reportedSections(token), QSet<QString>{"1.1"}); // the refused one was not stored
        }
        QVERIFY2(residentKb(*server) - rssBefore < kMemoryBoundKb,
                 qPrintable(QString::number(residentKb(*server) - rssBefore) + " kB more"));
        QCOMPARE(call("GET", "/healthz", {}, {}, port).status, 200);
        stopServer(own);
    }

    // Several requests in one write on a kept-alive connection: answered in order,
    // the last one's "Connection: close" honoured.
    void pipelinedRequests()
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
        QVERIFY(s.waitForConnected(3000));
        s.write("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"
                "POST /api/v1/auth/dev-login HTTP/1.1\r\nHost: x\r\nContent-Length: 16\r\n\r\n{\"deviceId\":\"p\"}"
                "GET /api/v1/none HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QByteArray all;
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(3000))
            all += s.readAll();
        all += s.readAll();
        QCOMPARE(all.count("HTTP/1.1 "), 3);
        const qsizetype ok1 = all.indexOf("HTTP/1.1 200"), token = all.indexOf("\"token\""),
                        missing = all.indexOf("HTTP/1.1 404");
        QVERIFY(ok1 == 0 && token > ok1 && missing > token);
    }

    // A restarted PostgreSQL costs no failed request: the server reconnects and retries.
    void databaseRestart()
    {
        if (pgDir_.isEmpty())
            QSKIP("PostgreSQL only");
        const QString token = login(newDevice());
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"a", "1"}}), token).status, 200);
        const QString script = PATHWEND_SOURCE_DIR "/scripts/server-postgres.sh";
        QCOMPARE(QProcess::execute("bash", {script, "stop", pgDir_}), 0);
        QCOMPARE(pull(token).status, 503); // down: answered at once, not hung
        QProcess start;
        start.start("bash", {script, "start", pgDir_, pgPort_});
        QVERIFY(start.waitForFinished(60000) && start.exitCode() == 0);
        QCOMPARE(entriesOf(pull(token)).at("a"), std::string("1"));
    }

    // kill -9 while writes stream in: every answered write is there after a
    // restart. Reports are committed in groups, and answered only once theirs is.
    void killDuringWriteStream_data()
    {
        QTest::addColumn<bool>("reports");
        QTest::newRow("sync pushes") << false;
        QTest::newRow("section reports") << true;
    }
    void killDuringWriteStream()
    {
        QFETCH(bool, reports);
        const QString token = login(newDevice());
        QVERIFY(!token.isEmpty());
        QNetworkAccessManager net;
        QSet<int> answered;
        int sent = 0;
        bool killed = false;
        std::function<void()> sendNext = [&] {
            if (killed)
                return;
            const int n = sent++;
            QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2")
                                         .arg(port_)
                                         .arg(reports ? "/api/v1/content/read" : "/api/v1/sync/push")));
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
            const std::string map = json{{"stage_01.1." + std::to_string(n), 1000 + n}}.dump();
            QNetworkReply *r =
                reports ? net.post(req, QByteArray::fromStdString(
                                            json{{"stage", "stage_01"}, {"section", "1." + std::to_string(n)}}.dump()))
                        : net.post(req, syncBody({{"k" + std::to_string(n), std::to_string(n)},
                                                  {"read_map", json(map).dump()}}));
            connect(r, &QNetworkReply::finished, this, [&, r, n] {
                if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
                    answered.insert(n);
                r->deleteLater();
                if (!killed && answered.size() >= 150) {
                    killed = true;
                    ::kill(static_cast<pid_t>(server_.processId()), SIGKILL);
                }
                sendNext();
            });
        };
        for (int i = 0; i < 6; ++i)
            sendNext(); // six requests in flight at any time
        QVERIFY(QTest::qWaitFor([&] { return killed; }, 60000));
        server_.waitForFinished(5000);
        QVERIFY(sent > answered.size()); // requests were still in flight when it died
        QVERIFY(startServer());
        if (reports) {
            const QSet<QString> stored = reportedSections(token);
            for (int n : answered)
                QVERIFY2(stored.contains("1." + QString::number(n)), qPrintable(QString::number(n)));
            return;
        }
        const std::map<std::string, std::string> after = entriesOf(pull(token));
        const json readMap = json::parse(json::parse(after.at("read_map")).get<std::string>());
        for (int n : answered) {
            QVERIFY2(after.count("k" + std::to_string(n)), qPrintable(QString::number(n)));
            QCOMPARE(readMap.value("stage_01.1." + std::to_string(n), json()).get<int>(), 1000 + n);
        }
    }

    // A body trickled in a byte at a time, never silent for long: cut off at
    // the request deadline, not held for as long as the client likes.
    void trickledBodyMeetsTheDeadline()
    {
        QProcess own;
        int port = 0;
        QVERIFY(startServer({"--request-deadline", "1"}, &own, &port));
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        QVERIFY(s.waitForConnected(3000));
        s.write("POST /api/v1/auth/device-login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                "Content-Length: 1000\r\n\r\n{");
        int sent = 1;
        QByteArray in;
        // One byte each time the server has said nothing for 100 ms.
        while (!in.contains("\r\n\r\n") && sent < 1000 && s.state() == QAbstractSocket::ConnectedState) {
            if (!s.waitForReadyRead(100)) {
                s.write(" ");
                ++sent;
            }
            in += s.readAll();
        }
        // Closed while the body comes in (no answer can be sent then), well before its end.
        QVERIFY(QTest::qWaitFor([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 5000));
        QVERIFY2(in.isEmpty(), in.constData());
        QVERIFY2(sent < 100, qPrintable(QString::number(sent) + " bytes taken"));
        stopServer(own);
    }

    // Many reports at once from three accounts, each on its own connection:
    // every one is answered 200 and stored once, under its own account, though
    // they share commits (and, on PostgreSQL, statements).
    void reportBurst()
    {
        constexpr int kAccounts = 3;
        QStringList tokens;
        for (int a = 0; a < kAccounts; ++a) {
            tokens.append(login(newDevice()));
            QVERIFY(!tokens.last().isEmpty());
        }
        constexpr int kReports = 120;
        const std::vector<std::unique_ptr<QTcpSocket>> sockets = connected(kReports);
        QCOMPARE(int(sockets.size()), kReports);
        for (int i = 0; i < kReports; ++i)
            sockets[i]->write(rawRequest(
                "POST", "/api/v1/content/read",
                QByteArray::fromStdString(json{{"stage", "stage_01"}, {"section", "1." + std::to_string(i)}}.dump()),
                tokens[i % kAccounts]));
        QList<QSet<QString>> expected(kAccounts);
        for (int i = 0; i < kReports; ++i) {
            QCOMPARE(readStatus(*sockets[i]), 200);
            expected[i % kAccounts].insert("1." + QString::number(i));
        }
        for (int a = 0; a < kAccounts; ++a)
            QCOMPARE(reportedSections(tokens[a]), expected[a]);
    }

    // SQLite: what is committed reaches the database file within moments, by
    // the server's own checkpoints run beside the commits (a commit runs one
    // only at 4,096 pages of WAL), and the WAL stays near those pages (about
    // 17 MB) however long reports stream in.
    void walIsCheckpointedAsReportsStream()
    {
        if (database_.startsWith("postgres"))
            QSKIP("SQLite's write-ahead log only");
        const QString token = login(newDevice());
        QVERIFY(!token.isEmpty());
        constexpr int kConnections = 16, kWaves = 40;
        const std::vector<std::unique_ptr<QTcpSocket>> sockets = connected(kConnections);
        QCOMPARE(int(sockets.size()), kConnections);
        const QFileInfo file(database_), wal(database_ + "-wal");
        const auto sizeOf = [](QFileInfo f) {
            f.refresh();
            return f.size();
        };
        const QByteArray padding(40, 'x');
        QList<qint64> walAfter;
        for (int burst = 0; burst < 8; ++burst) {
            const qint64 fileBefore = sizeOf(file);
            for (int wave = 0; wave < kWaves; ++wave) {
                for (int i = 0; i < kConnections; ++i)
                    sockets[i]->write(rawRequest("POST", "/api/v1/content/read",
                                                 "{\"stage\":\"stage_01\",\"section\":\"" + padding +
                                                     QByteArray::number(burst * 10000 + wave * 100 + i) + "\"}",
                                                 token));
                for (int i = 0; i < kConnections; ++i)
                    QCOMPARE(readStatus(*sockets[i]), 200);
            }
            if (burst == 0) // well below 4,096 pages: only a background checkpoint copies it
                QTRY_VERIFY_WITH_TIMEOUT(sizeOf(file) > fileBefore, 5000);
            walAfter.append(sizeOf(wal));
        }
        // Twice the pages: a reader in the middle of its transaction can hold a
        // checkpoint short of the end for a moment. Unbounded, the bursts write some 70 MB.
        constexpr qint64 kWalBound = 2 * 4096 * (4096 + 24);
        QStringList sizes;
        for (const qint64 size : walAfter)
            sizes.append(QString::number(size));
        QVERIFY2(*std::max_element(walAfter.cbegin(), walAfter.cend()) < kWalBound,
                 qPrintable("WAL after each burst, in bytes: " + sizes.join(", ")));
    }
};

QTEST_GUILESS_MAIN(HostileClientTest)
#include "tst_server_hostile.moc"
