// The real pathwend-server on loopback, driven over HTTP the way the app
// drives it. Runs against SQLite, or against PostgreSQL when
// PATHWEND_TEST_DATABASE=postgresql (a throwaway cluster is started with
// scripts/server-postgres.sh).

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

namespace {

struct Reply
{
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    json doc() const { return json::parse(body.begin(), body.end(), nullptr, false); }
};

QString newDevice() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace

class ServerTest : public QObject
{
    Q_OBJECT

  private:
    QTemporaryDir dir_;
    QString database_;
    QString pgDir_;
    QString pgPort_;
    QProcess server_;
    int port_ = 0;
    QNetworkAccessManager net_;

    QString releasesDir() const { return dir_.filePath("releases"); }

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

    void stopServer(QProcess &p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(5000))
            p.kill();
        p.waitForFinished(5000);
    }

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

    Reply call(const QByteArray &method, const QString &path, const QByteArray &body = {}, const QString &token = {},
               int port = 0, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port ? port : port_).arg(path)));
        if (!body.isNull())
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        for (const auto &[k, v] : headers)
            req.setRawHeader(k, v);
        QNetworkReply *reply = net_.sendCustomRequest(req, method, body);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        Reply r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        r.headers = reply->rawHeaderPairs();
        reply->deleteLater();
        return r;
    }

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
        if (!j.is_object() || !j.contains("entries"))
            return out;
        for (const json &e : j["entries"])
            out[e["key"].get<std::string>()] = e["value"].dump();
        return out;
    }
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
        json readMap = json::object();
        QString lastSync;
        void apply(const std::map<std::string, std::string> &entries)
        {
            if (auto it = entries.find("read_map"); it != entries.end())
                readMap = json::parse(json::parse(it->second).get<std::string>());
        }
    };
    QByteArray readMapBody(const Installation &i) { return syncBody({{"read_map", json(i.readMap.dump()).dump()}}); }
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
        while (!answer.contains("\r\n\r\n") && t.elapsed() < waitMs) {
            s.waitForReadyRead(100);
            answer += s.readAll();
        }
        return answer;
    }

    // A connection of the test's own that holds the entries table: PostgreSQL
    // locks it outright; SQLite (WAL) lets readers on and holds the write lock.
    QSqlDatabase lockEntries()
    {
        const QString name = QStringLiteral("holder-%1").arg(++holders_);
        QSqlDatabase db;
        if (pgDir_.isEmpty()) {
            db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(database_);
            if (!db.open() || !QSqlQuery(db).exec("BEGIN IMMEDIATE") ||
                !QSqlQuery(db).exec("DELETE FROM entries WHERE entry_key = 'nothing'"))
                return {};
            return db;
        }
        const QUrl url(database_);
        db = QSqlDatabase::addDatabase("QPSQL", name);
        db.setHostName(url.host());
        db.setPort(url.port(5432));
        db.setUserName(url.userName());
        db.setPassword(url.password());
        db.setDatabaseName(url.path().mid(1));
        if (!db.open() || !db.transaction() || !QSqlQuery(db).exec("LOCK TABLE entries IN ACCESS EXCLUSIVE MODE"))
            return {};
        return db;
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
            if (!s.bytesAvailable() && !s.waitForReadyRead(50) && s.state() != QAbstractSocket::ConnectedState)
                break;
            in += s.readAll();
        }
        if (rest)
            *rest = in;
        return in.startsWith("HTTP/1.1 ") ? in.mid(9, 3).toInt() : 0;
    }

    // Another reader, from another address (127.0.0.2), asks for `path` on a new
    // connection: the status, and the milliseconds until its answer in `ms`.
    int otherClient(int port, const QByteArray &path, qint64 *ms)
    {
        QElapsedTimer t;
        t.start();
        QTcpSocket s;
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
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        return -1;
    }

    // A read map text of `n` marks named from `first` on.
    static std::string readMapOf(int first, int n)
    {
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

  private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(sodium_init() >= 0);
        if (qEnvironmentVariable("PATHWEND_TEST_DATABASE") == "postgresql") {
            QTemporaryDir pg(QDir::tempPath() + "/pathwend-pgtest-XXXXXX");
            pg.setAutoRemove(false);
            pgDir_ = pg.path();
            QProcess script;
            pgPort_ = QString::number(freePort());
            script.start("bash", {PATHWEND_SOURCE_DIR "/scripts/server-postgres.sh", "start", pgDir_, pgPort_});
            script.waitForFinished(90000);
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

    void cleanupTestCase()
    {
        stopServer(server_);
        if (!pgDir_.isEmpty()) {
            QProcess::execute("bash", {PATHWEND_SOURCE_DIR "/scripts/server-postgres.sh", "stop", pgDir_});
            QDir(pgDir_).removeRecursively();
        }
    }

    void login_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray both = "{\"userId\":\"D\",\"deviceId\":\"D\"}";
        QTest::newRow("device-login") << "/api/v1/auth/device-login" << both << 200;
        QTest::newRow("dev-login") << "/api/v1/auth/dev-login" << both << 200;
        QTest::newRow("only userId") << "/api/v1/auth/device-login" << QByteArray("{\"userId\":\"D\"}") << 200;
        QTest::newRow("no id") << "/api/v1/auth/device-login" << QByteArray("{}") << 400;
        QTest::newRow("id not text") << "/api/v1/auth/dev-login" << QByteArray("{\"deviceId\":5}") << 400;
        QTest::newRow("not json") << "/api/v1/auth/device-login" << QByteArray("deviceId=D") << 400;
    }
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
        QCOMPARE(token.size(), size_t(43)); // 256 bits, base64url
        // Both paths log the same device into the same account.
        const QString other =
            login(device, path.endsWith("dev-login") ? "/api/v1/auth/device-login" : "/api/v1/auth/dev-login");
        QVERIFY(!other.isEmpty() && other != QString::fromStdString(token));
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"k", "1"}}), QString::fromStdString(token)).status, 200);
        QCOMPARE(entriesOf(pull(other)).at("k"), std::string("1"));
    }

    void tokenChecks_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *k : {"missing", "wrong", "basic scheme", "expired", "revoked"})
            QTest::newRow(k) << QString(k);
    }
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
            token[5] = token[5] == 'A' ? 'B' : 'A';
        } else if (kind == "basic scheme") {
            const Reply r =
                call("GET", "/api/v1/sync/pull", {}, {}, 0, {{"Authorization", "Basic " + token.toLatin1()}});
            QCOMPARE(r.status, 401);
            return;
        } else if (kind == "expired") {
            // A second instance on the same database whose tokens live 1.7 s.
            QVERIFY(startServer({"--token-days", "0.00002"}, &shortLived, &port));
            token = login(device, "/api/v1/auth/device-login", port);
            QCOMPARE(call("GET", "/api/v1/sync/pull", {}, token, port).status, 200);
            QTest::qWait(2000);
        } else if (kind == "revoked") {
            QCOMPARE(runTool({"accounts", "delete", device}), 0);
        }
        for (const auto &[method, path] : std::vector<std::pair<QByteArray, QString>>{
                 {"GET", "/api/v1/sync/pull"}, {"POST", "/api/v1/sync/push"}, {"POST", "/api/v1/content/read"}}) {
            const Reply r = call(method, path, method == "POST" ? syncBody({}) : QByteArray(), token, port);
            QCOMPARE(r.status, 401);
        }
        stopServer(shortLived);
    }

    // Two installations of one reader (linked by the operator, or by a pairing code).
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

    void valueRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("text") << QByteArray("\"3\"");
        QTest::newRow("text with CJK and emoji") << QByteArray("\"路上的灯 🗺️ \\\"q\\\"\"");
        QTest::newRow("integer") << QByteArray("3");
        QTest::newRow("big integer") << QByteArray("9007199254740993");
        QTest::newRow("negative") << QByteArray("-42");
        QTest::newRow("real") << QByteArray("3.5");
        QTest::newRow("real with zero fraction") << QByteArray("3.0");
        QTest::newRow("true") << QByteArray("true");
        QTest::newRow("false") << QByteArray("false");
        QTest::newRow("array of texts") << QByteArray("[\"a\",\"b\"]");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("object") << QByteArray("{\"b\":1,\"a\":2}");
        QTest::newRow("nested 64 deep with the body") << QByteArray(61, '[') + QByteArray(61, ']');
    }
    void valueRoundTrip()
    {
        QFETCH(QByteArray, value);
        const QString token = login(newDevice());
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"settings_x", value.toStdString()}}), token).status, 200);
        const Reply r = pull(token);
        QCOMPARE(r.status, 200);
        QCOMPARE(QByteArray::fromStdString(entriesOf(r).at("settings_x")),
                 QByteArray::fromStdString(json::parse(value.toStdString()).dump()));
        QVERIFY(r.body.contains("\"value\":" + QByteArray::fromStdString(json::parse(value.toStdString()).dump())));
    }

    void sinceReturnsOnlyChanges()
    {
        const QString token = login(newDevice());
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"a", "1"}, {"b", "2"}}), token).status, 200);
        const QString t1 = serverTime(pull(token));
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"a", "1"}, {"b", "3"}}), token).status, 200);
        const Reply changed = pull(token, t1);
        QCOMPARE(entriesOf(changed), (std::map<std::string, std::string>{{"b", "3"}}));
        const QString t2 = serverTime(changed);
        QVERIFY(t2 != t1);
        // Sending the same values again is no change: the marker stays, nothing comes back.
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"a", "1"}, {"b", "3"}}), token).status, 200);
        const Reply none = pull(token, t2);
        QVERIFY(entriesOf(none).empty());
        QCOMPARE(serverTime(none), t2);
        // A marker of another account, or garbage, means "everything".
        QCOMPARE(entriesOf(pull(token, "7-ffffffff")).size(), size_t(2));
    }

    void badBodiesChangeNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray longKey(129, 'k');
        const QByteArray bigValue = '"' + QByteArray(70 * 1024, 'v') + '"';
        QByteArray many = "{\"entries\":[";
        for (int i = 0; i < 201; ++i)
            many += (i ? "," : "") + QByteArray("{\"key\":\"k") + QByteArray::number(i) + "\",\"value\":1}";
        many += "]}";
        for (const char *path : {"/api/v1/sync/push", "/api/v1/sync/merge"}) {
            const QString p(path);
            auto row = [&](const char *name, const QByteArray &body, int status) {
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
            row("one good entry then a bad one", "{\"entries\":[{\"key\":\"a\",\"value\":9},{\"key\":5}]}", 400);
            row("body over the limit", syncBody({{"a", '"' + std::string(1100 * 1024, 'x') + '"'}}), 413);
            row("NUL in a key", "{\"entries\":[{\"key\":\"a\\u0000b\",\"value\":1}]}", 400);
            row("NUL in a value", "{\"entries\":[{\"key\":\"a\",\"value\":\"x\\u0000\"}]}", 400);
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

    // An account keeps at most 2 M characters of entries: the write that would
    // pass that is refused whole, what was there stays.
    void accountStorageIsBounded()
    {
        const QString token = login(newDevice());
        auto batch = [](int n) {
            std::vector<std::pair<std::string, std::string>> entries;
            for (int i = 0; i < 180; ++i)
                entries.push_back(
                    {"settings_" + std::to_string(n) + "_" + std::to_string(i), json(std::string(5000, 'v')).dump()});
            return syncBody(entries);
        };
        QCOMPARE(call("POST", "/api/v1/sync/push", batch(1), token).status, 200);
        QCOMPARE(call("POST", "/api/v1/sync/push", batch(2), token).status, 200);
        QCOMPARE(call("POST", "/api/v1/sync/push", batch(3), token).status, 413);
        const auto stored = entriesOf(pull(token));
        QCOMPARE(stored.size(), size_t(360));
        QVERIFY(stored.count("settings_2_179") && !stored.count("settings_3_0"));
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
        if (probe == "stalled database") {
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
            holder = lockEntries();
            QVERIFY2(holder.isOpen(), "the test could not take the lock");
            attacker.write(rawRequest("POST", "/api/v1/sync/push", syncBody({{"k", "1"}}), token));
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

    void updateCheck_data()
    {
        QTest::addColumn<QList<int>>("codes");   // releases published, in this order
        QTest::addColumn<QList<int>>("forced");  // which of them are forced
        QTest::addColumn<bool>("otherPlatform"); // published for another platform only
        QTest::addColumn<bool>("signed_");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("latestCode");
        QTest::newRow("no release") << QList<int>{} << QList<int>{} << false << false << false << false << 0;
        QTest::newRow("only older or equal")
            << QList<int>{28, 29} << QList<int>{29} << false << false << false << false << 0;
        QTest::newRow("newer") << QList<int>{29, 31, 30} << QList<int>{} << false << false << true << false << 31;
        QTest::newRow("forced in between")
            << QList<int>{30, 31} << QList<int>{30} << false << false << true << true << 31;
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
        const QString platform = "p" + QUuid::createUuid().toString(QUuid::Id128).left(10);
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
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
        QVERIFY(url.startsWith("/api/v1/update/package/"));
        const Reply whole = call("GET", url);
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.body, package);
        const Reply part = call("GET", url, {}, {}, 0, {{"Range", "bytes=3-9"}});
        QCOMPARE(part.status, 206);
        QCOMPARE(part.body, package.mid(3, 7));
        QCOMPARE(call("GET", url, {}, {}, 0, {{"Range", "bytes=-5"}}).body, package.right(5));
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
        QCOMPARE(runTool({"release", "add", file, "--platform", "ext", "--version-code", "50", "--version-name",
                          "1.0.50", "--url", "https://cdn.example/p.zip"}),
                 0);
        QProcess pub;
        int port = 0;
        QVERIFY(startServer({"--public-url", "https://updates.example/"}, &pub, &port));
        const json served = call("GET", "/api/v1/update/check?platform=pub&version_code=29", {}, {}, port).doc();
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
        f.write("# comment\n\npublic-url = https://conf.example/\nport = 1\n");
        f.close();
        QProcess configured;
        int port = 0;
        QVERIFY(startServer({"--config", conf}, &configured, &port)); // its --port 0 wins over the file's
        const json served = call("GET", "/api/v1/update/check?platform=windows&version_code=29", {}, {}, port).doc();
        QCOMPARE(served["server_api_base"].get<std::string>(), std::string("https://conf.example"));
        stopServer(configured);

        for (const QByteArray &bad : {QByteArray("public-url https://x\n"), QByteArray("no-such-setting = 1\n")}) {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bad);
            f.close();
            QProcess refused;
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
        QTest::newRow("file not published") << "/api/v1/update/package/server.sqlite" << 404;
        QTest::newRow("path out of the folder") << "/api/v1/update/package/..%2Fserver.sqlite" << 404;
    }
    void updateCheckRefusesBadQueriesAndUnknownFiles()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QCOMPARE(call("GET", path).status, status);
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

    // HTTPS, and a package larger than what is written at once, streamed over TLS.
    void tls()
    {
        const QString file = dir_.filePath("pathwend-tls-40.zip");
        QByteArray package(700 * 1024, Qt::Uninitialized);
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
        conf.setCaCertificates(QSslCertificate::fromPath(PATHWEND_CERTS_DIR "/ca.pem"));
        auto get = [&](const QString &path) {
            QNetworkRequest req(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path)));
            req.setSslConfiguration(conf);
            QNetworkReply *reply = net_.get(req);
            if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 15000))
                reply->abort();
            reply->deleteLater();
            return reply;
        };
        QNetworkReply *check = get("/api/v1/update/check?platform=tls-test&version_code=29");
        QCOMPARE(check->error(), QNetworkReply::NoError);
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
        QTest::newRow("text, not json") << QByteArray("\"not json\"");
        QTest::newRow("array text") << QByteArray("\"[1]\"");
        QTest::newRow("a time as text") << QByteArray("\"{\\\"stage_01.1.2\\\":\\\"x\\\"}\"");
        QTest::newRow("a number") << QByteArray("5");
    }
    void readMapThatIsNoMapIsNotStored()
    {
        QFETCH(QByteArray, value);
        const QString token = login(newDevice());
        const std::string good = json(json{{"stage_01.1.1", 5}}.dump()).dump();
        QCOMPARE(call("POST", "/api/v1/sync/push", syncBody({{"read_map", good}}), token).status, 200);
        const Reply r = call("POST", "/api/v1/sync/merge", syncBody({{"read_map", value.toStdString()}}), token);
        QCOMPARE(r.status, 200);
        QCOMPARE(entriesOf(r).at("read_map"), good);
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

    // kill -9 while sync requests stream in: every answered write is there after a restart.
    void killDuringSyncStream()
    {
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
            QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/sync/push").arg(port_)));
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
            const std::string map = json{{"stage_01.1." + std::to_string(n), 1000 + n}}.dump();
            QNetworkReply *r =
                net.post(req, syncBody({{"k" + std::to_string(n), std::to_string(n)}, {"read_map", json(map).dump()}}));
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
        const std::map<std::string, std::string> after = entriesOf(pull(token));
        const json readMap = json::parse(json::parse(after.at("read_map")).get<std::string>());
        for (int n : answered) {
            QVERIFY2(after.count("k" + std::to_string(n)), qPrintable(QString::number(n)));
            QCOMPARE(readMap.value("stage_01.1." + std::to_string(n), json()).get<int>(), 1000 + n);
        }
    }
};

QTEST_GUILESS_MAIN(ServerTest)
#include "tst_server.moc"
