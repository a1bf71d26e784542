/*
 * Runs the server binary as a child process and gives tests three ways to reach it: HTTP requests,
 * bare sockets and direct connections to its database. setUpServer() has to come first: it settles
 * the database address, which startServer() and runTool() then hand to the processes they start,
 * so server instances, operator commands and test connections work on the same data. The port that
 * the server reports is kept and becomes the default target of the requests. Sync helpers build
 * request bodies and reduce JSON answers to plain values that tests can compare. tearDownServer()
 * ends the server before the database cluster beneath it.
 */
#pragma once
// The real pathwend-server on loopback, driven over HTTP the way the app
// drives it: the shared set-up of the server tests. Runs against SQLite, or
// against PostgreSQL when PATHWEND_TEST_DATABASE=postgresql (a throwaway
// cluster is started with scripts/server-postgres.sh).

#include "protocol/package_signature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <map>

using json = nlohmann::ordered_json;

// An answer copied into plain values, so it outlives the QNetworkReply. A status of 0 means that
// no HTTP status was received.
struct Reply
{
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    // Parses without exceptions: a body that is not JSON gives a discarded value, for which
    // is_object() and contains() are false, so callers can test the shape before reading.
    [[nodiscard]] json doc() const { return json::parse(body.begin(), body.end(), nullptr, false); }
};

// A random id per call keeps tests apart: the server is shared, and a device it has not seen
// brings no entries along.
inline QString newDevice() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

class ServerFixture : public QObject
{
  protected:
    QTemporaryDir dir_;
    // A file path for SQLite, a URL for PostgreSQL; openDatabase() takes the URL apart again.
    QString database_;
    // Empty means SQLite: openDatabase(), lockTable() and tearDownServer() choose their branch by
    // it.
    QString pgDir_;
    QString pgPort_;
    QProcess server_;
    int port_ = 0;
    QNetworkAccessManager net_;

    QString releasesDir() const { return dir_.filePath("releases"); }

    // Port 0 lets the system pick a free port, so several instances can run side by side on one
    // database. Without `proc` and `port` it starts server_ and fills port_; a caller that passes
    // its own process also has to stop it.
    bool startServer(const QStringList &extra = {}, QProcess *proc = nullptr, int *port = nullptr)
    {
        proc = proc ? proc : &server_;
        port = port ? port : &port_;
        proc->setProgram(PATHWEND_SERVER);
        proc->setArguments(QStringList{"serve", "--port", "0", "--database", database_, "--releases", releasesDir(),
                                       "--log", dir_.filePath("access.log")} +
                           extra);
        proc->start();
        if (!proc->waitForStarted())
            return false;
        // The first line on standard error names the port.
        QByteArray line;
        // Up to 100 waits of 100 ms, about 10 s in all. The line may arrive in pieces, so they are
        // joined until a line end shows.
        for (int i = 0; i < 100 && !line.contains('\n'); ++i) {
            proc->waitForReadyRead(100);
            line += proc->readAllStandardError();
        }
        const json j = json::parse(line.left(line.indexOf('\n')).toStdString(), nullptr, false);
        if (j.is_discarded() || !j.contains("port")) {
            qWarning() << "server did not start:" << line;
            return false;
        }
        *port = j["port"].get<int>();
        return true;
    }

    // Asks the process to end and kills it after 5 s. The last wait collects a killed process, so
    // that its QProcess is not destroyed while still running. A process that was never started
    // returns at once.
    void stopServer(QProcess &p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(5000))
            p.kill();
        p.waitForFinished(5000);
    }

    // Runs one operator command to its end in a process of its own, on the database and releases
    // folder the server uses. What it writes to standard error is shown only when the exit code is
    // not 0.
    int runTool(const QStringList &args, QByteArray *output = nullptr)
    {
        QProcess p;
        p.start(PATHWEND_SERVER, args + QStringList{"--database", database_, "--releases", releasesDir()});
        p.waitForFinished(20000);
        if (output)
            *output = p.readAllStandardOutput();
        if (p.exitCode() != 0)
            qWarning() << p.readAllStandardError();
        return p.exitCode();
    }

    // Makes an asynchronous request look synchronous by running a local event loop until the reply
    // finishes. A `port` of 0 means port_, and `headers` go in last, so they can replace the ones
    // set here.
    Reply call(const QByteArray &method, const QString &path, const QByteArray &body = {}, const QString &token = {},
               int port = 0, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port ? port : port_).arg(path)));
        // Null and empty differ here: the default {} is null and sends no content type, while an
        // empty but non-null body is still announced as JSON.
        if (!body.isNull())
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        for (const auto &[k, v] : headers)
            req.setRawHeader(k, v);
        QNetworkReply *reply = net_.sendCustomRequest(req, method, body);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Ends the wait, not the request. If no answer has come by then, the status attribute is
        // missing and toInt() gives 0, so a test fails instead of hanging.
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        Reply r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        r.headers = reply->rawHeaderPairs();
        reply->deleteLater();
        return r;
    }

    // Returns the token, or an empty string for anything but a 200 that carries one; callers check
    // for that.
    QString login(const QString &device, const QString &path = "/api/v1/auth/device-login", int port = 0)
    {
        const Reply r = call("POST", path,
                             QByteArray::fromStdString(
                                 json{{"userId", device.toStdString()}, {"deviceId", device.toStdString()}}.dump()),
                             {}, port);
        const json j = r.doc();
        if (r.status != 200 || !j.is_object() || !j.contains("token"))
            return {};
        return QString::fromStdString(j["token"].get<std::string>());
    }

    // Joins the text by hand so that a value goes in as raw JSON, with the caller's own spelling:
    // {"a", "1"} sends the number 1, and a text needs its quotes included. Keys are plain text and
    // get escaped here.
    static QByteArray syncBody(const std::vector<std::pair<std::string, std::string>> &entries)
    {
        std::string s = "{\"device_id\":\"1700000000000\",\"entries\":[";
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i)
                s += ',';
            s += "{\"key\":" + json(entries[i].first).dump() + ",\"value\":" + entries[i].second +
                 ",\"updated_at\":\"2026-12-15T08:05:09.042\"}";
        }
        return QByteArray::fromStdString(s + "]}");
    }

    // key -> value as compact JSON text, from a pull or merge answer.
    static std::map<std::string, std::string> entriesOf(const Reply &r)
    {
        std::map<std::string, std::string> out;
        const json j = r.doc();
        // An error answer gives an empty map, just like an account with no entries, so the status
        // has to be compared separately.
        if (!j.is_object() || !j.contains("entries"))
            return out;
        // dump() keeps the type visible: the text "3" comes out with its quotes, the number 3
        // without.
        for (const json &e : j["entries"])
            out[e["key"].get<std::string>()] = e["value"].dump();
        return out;
    }
    // The marker to hand to the next pull as `since`. Without one the result is empty, which
    // pull() turns into a request for everything.
    static QString serverTime(const Reply &r)
    {
        const json j = r.doc();
        return j.is_object() && j.contains("server_time") && j["server_time"].is_string()
                   ? QString::fromStdString(j["server_time"].get<std::string>())
                   : QString();
    }

    Reply pull(const QString &token, const QString &since = {})
    {
        return call("GET",
                    since.isEmpty() ? QStringLiteral("/api/v1/sync/pull")
                                    : "/api/v1/sync/pull?since=" + QUrl::toPercentEncoding(since),
                    {}, token);
    }

    // What the app does with read marks: one read_map text, merge/push/pull at start.
    struct Installation
    {
        QString token;
        // Starts as an object, so a new installation sends {} and not null.
        json readMap = json::object();
        QString lastSync;
        // Replaces the local map instead of joining the two, so marks must have been sent to the
        // server before its answer is applied. The value is parsed twice because it is a JSON text
        // whose content is JSON again. Without a read_map entry the map stays as it is.
        void apply(const std::map<std::string, std::string> &entries)
        {
            if (auto it = entries.find("read_map"); it != entries.end())
                readMap = json::parse(json::parse(it->second).get<std::string>());
        }
    };
    // The two dumps mirror the two parses in apply(): the first turns the map into text, the
    // second quotes that text, so {"s1":5} travels as "{\"s1\":5}".
    QByteArray readMapBody(const Installation &i) { return syncBody({{"read_map", json(i.readMap.dump()).dump()}}); }
    // The order counts: merge sends the local marks and takes the answer, push sends the result,
    // and pull asks for what changed since the merge's marker. A failed QCOMPARE leaves only this
    // function; the calling test runs on, marked as failed.
    void startUp(Installation &i)
    {
        const Reply merged = call("POST", "/api/v1/sync/merge", readMapBody(i), i.token);
        QCOMPARE(merged.status, 200);
        i.apply(entriesOf(merged));
        i.lastSync = serverTime(merged);
        QCOMPARE(call("POST", "/api/v1/sync/push", readMapBody(i), i.token).status, 200);
        const Reply pulled = pull(i.token, i.lastSync);
        QCOMPARE(pulled.status, 200);
        i.apply(entriesOf(pulled));
        i.lastSync = serverTime(pulled);
    }

    // Sends raw bytes and returns the first answer's status line and headers.
    QByteArray rawExchange(const QByteArray &bytes, int waitMs = 5000)
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
        if (!s.waitForConnected(3000))
            return {};
        s.write(bytes);
        QByteArray answer;
        QElapsedTimer t;
        t.start();
        // Stops at the blank line that ends the headers; part of a body may have come with them.
        // On a timeout the bytes received so far are returned.
        while (!answer.contains("\r\n\r\n") && t.elapsed() < waitMs) {
            s.waitForReadyRead(100);
            answer += s.readAll();
        }
        return answer;
    }

    // A connection of the test's own to the server's database.
    QSqlDatabase openDatabase()
    {
        // Qt keeps connections by name and replaces an earlier one of the same name, so the
        // counter gives each call its own.
        const QString name = QStringLiteral("holder-%1").arg(++holders_);
        QSqlDatabase db;
        if (pgDir_.isEmpty()) {
            db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(database_);
        } else {
            const QUrl url(database_);
            db = QSqlDatabase::addDatabase("QPSQL", name);
            db.setHostName(url.host());
            db.setPort(url.port(5432));
            db.setUserName(url.userName());
            db.setPassword(url.password());
            // The URL's path begins with a slash that is not part of the database name: "/test"
            // becomes "test".
            db.setDatabaseName(url.path().mid(1));
        }
        return db.open() ? db : QSqlDatabase();
    }

    // A connection that holds `table`: PostgreSQL locks it outright; SQLite (WAL)
    // lets readers on and holds the write lock.
    QSqlDatabase lockTable(const QString &table)
    {
        // The lock lasts as long as the transaction left open here, so the caller has to end it or
        // close the connection.
        QSqlDatabase db = openDatabase();
        if (!db.isOpen())
            return {};
        if (pgDir_.isEmpty()) {
            // SQLite locks the whole database for writing, so `table` plays no part. BEGIN
            // IMMEDIATE takes that lock at once, where a plain BEGIN would wait for the first
            // write.
            if (!QSqlQuery(db).exec("BEGIN IMMEDIATE") ||
                !QSqlQuery(db).exec("DELETE FROM entries WHERE entry_key = 'nothing'"))
                return {};
            return db;
        }
        if (!db.transaction() || !QSqlQuery(db).exec("LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE"))
            return {};
        return db;
    }

    // The sections reported by the account of `token`'s device.
    QSet<QString> reportedSections(const QString &token)
    {
        QSqlDatabase db = openDatabase();
        QSqlQuery q(db);
        // Goes from token to device to account, so reports of other devices linked to the account
        // are included.
        q.prepare("SELECT r.section FROM reports r JOIN devices d ON d.account_id = r.account_id"
                  " JOIN tokens t ON t.device_hash = d.device_hash WHERE t.token_hash = ?");
        // The tokens table is searched by the SHA-256 of the token in hex, so the token is hashed
        // first.
        q.addBindValue(
            QString::fromLatin1(QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex()));
        QSet<QString> out;
        if (q.exec())
            while (q.next())
                out.insert(q.value(0).toString());
        return out;
    }
    int holders_ = 0;

    // A request as it goes on the wire.
    static QByteArray rawRequest(const QByteArray &method, const QByteArray &path, const QByteArray &body = {},
                                 const QString &token = {})
    {
        QByteArray r = method + ' ' + path + " HTTP/1.1\r\nHost: x\r\n";
        if (!token.isEmpty())
            r += "Authorization: Bearer " + token.toLatin1() + "\r\n";
        if (!body.isNull())
            r += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        return r + "\r\n" + body;
    }

    // The status of the next answer on `s` (0 when none comes or the connection ends).
    static int readStatus(QTcpSocket &s, QByteArray *rest = nullptr, int waitMs = 15000)
    {
        QByteArray in;
        QElapsedTimer t;
        t.start();
        while (!in.contains("\r\n\r\n") && t.elapsed() < waitMs) {
            // Gives up early only when nothing is buffered, nothing arrives within 50 ms and the
            // connection is gone, so the last bytes before a close are still read.
            if (!s.bytesAvailable() && !s.waitForReadyRead(50) && s.state() != QAbstractSocket::ConnectedState)
                break;
            in += s.readAll();
        }
        if (rest)
            *rest = in;
        // In "HTTP/1.1 200 OK" nine characters come before the code, and the next three give 200.
        return in.startsWith("HTTP/1.1 ") ? in.mid(9, 3).toInt() : 0;
    }

    // Another reader, from another address (127.0.0.2), asks for `path` on a new
    // connection: the status, and the milliseconds until its answer in `ms`.
    int otherClient(int port, const QByteArray &path, qint64 *ms)
    {
        QElapsedTimer t;
        t.start();
        QTcpSocket s;
        // Binding before connecting sets the source address. -1 (no bind) and -2 (no connection)
        // differ from readStatus()'s 0, and leave `ms` unwritten.
        if (!s.bind(QHostAddress("127.0.0.2"), 0))
            return -1;
        s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (!s.waitForConnected(5000))
            return -2;
        s.write(rawRequest("GET", path));
        const int status = readStatus(s, nullptr, 5000);
        *ms = t.elapsed();
        return status;
    }

    // The server's resident memory in kB.
    static qint64 residentKb(const QProcess &p)
    {
        QFile f(QStringLiteral("/proc/%1/status").arg(p.processId()));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        // From "VmRSS:    5120 kB" mid(6) drops the label, and the first word of the trimmed rest
        // is 5120.
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        return -1;
    }

    // A read map text of `n` marks named from `first` on.
    static std::string readMapOf(int first, int n)
    {
        // readMapOf(3, 2) gives {"s3":1700000000003,"s4":1700000000004}, quoted as a JSON text and
        // so ready to be a value in syncBody().
        std::string map = "{";
        for (int i = first; i < first + n; ++i)
            map += (i > first ? ",\"" : "\"") + std::string("s") + std::to_string(i) +
                   "\":" + std::to_string(1700000000000LL + i);
        return json(map + "}").dump();
    }

    static int freePort()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }

    // Meant for initTestCase(), where a failure or a skip keeps the test functions from running.
    void setUpServer()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(sodium_init() >= 0);
        if (qEnvironmentVariable("PATHWEND_TEST_DATABASE") == "postgresql") {
            // The cluster outlives this function, so the folder must not vanish with the local
            // object; tearDownServer() removes it.
            QTemporaryDir pg(QDir::tempPath() + "/pathwend-pgtest-XXXXXX");
            pg.setAutoRemove(false);
            pgDir_ = pg.path();
            QProcess script;
            pgPort_ = QString::number(freePort());
            script.start("bash", {PATHWEND_SOURCE_DIR "/scripts/server-postgres.sh", "start", pgDir_, pgPort_});
            script.waitForFinished(90000);
            // Exit code 77 skips the tests; any other code but 0 is a failure.
            if (script.exitCode() == 77)
                QSKIP(qPrintable("PostgreSQL group skipped, a local PostgreSQL 15 cannot be started here: " +
                                 QString::fromLocal8Bit(script.readAllStandardError())));
            QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
            database_ = QString::fromLatin1(script.readAllStandardOutput().trimmed());
        } else {
            database_ = dir_.filePath("server.sqlite");
        }
        QVERIFY(startServer());
    }

    void tearDownServer()
    {
        // The server goes first, since it works on the cluster; the folder is removed after the
        // cluster was told to stop.
        stopServer(server_);
        if (!pgDir_.isEmpty()) {
            QProcess::execute("bash", {PATHWEND_SOURCE_DIR "/scripts/server-postgres.sh", "stop", pgDir_});
            QDir(pgDir_).removeRecursively();
        }
    }
};
