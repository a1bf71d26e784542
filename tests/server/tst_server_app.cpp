// The app's own services against the real pathwend-server: a data folder whose
// preferences.json names the server, the session login and section reports.

#include "platform/app_context.h"
#include "wait_for.h"
#include "progress/access_service.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;

// Runs one server process for the whole class on a scratch SQLite file, drives the app's session
// and access services against it, and checks the result through the server binary's own stats
// command. The set-up must come first: it fills base_, which the test writes into the app's
// preferences.
class ServerAppTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    QProcess server_;
    QString base_;

    QByteArray tool(const QStringList &args)
    {
        QProcess p;
        // Opens the same database file as the running server, so the output reflects what that
        // server has stored.
        p.start(PATHWEND_SERVER, args + QStringList{"--database", dir_.filePath("server.sqlite")});
        p.waitForFinished(20000);
        return p.readAllStandardOutput();
    }

  private slots:
    void initTestCase()
    {
        // Port 0 lets the system pick a free port; the chosen one is read back from stderr below.
        server_.start(PATHWEND_SERVER,
                      {"serve", "--port", "0", "--log", "off", "--database", dir_.filePath("server.sqlite")});
        QVERIFY(server_.waitForStarted());
        QByteArray line;
        // The line may arrive in pieces, so they are joined until a newline, for at most 100 waits
        // of 100 ms.
        for (int i = 0; i < 100 && !line.contains('\n'); ++i) {
            server_.waitForReadyRead(100);
            line += server_.readAllStandardError();
        }
        // Without a complete JSON line the port comes out as 0 and the next check fails.
        const int port = QJsonDocument::fromJson(line.left(line.indexOf('\n'))).object()["port"].toInt();
        QVERIFY(port > 0);
        base_ = QStringLiteral("http://127.0.0.1:%1").arg(port);
    }
    void cleanupTestCase()
    {
        server_.terminate();
        server_.waitForFinished(5000);
    }

    void loginAndReportsReachTheServer()
    {
        const QString dataDir = dir_.filePath("reader1");
        QVERIFY(QDir().mkpath(dataDir));
        QFile prefs(dataDir + "/preferences.json");
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write(QJsonDocument(QJsonObject{{"api_base_url", base_}}).toJson());
        // Closing flushes the file before the app context is built on this folder.
        prefs.close();

        std::shared_ptr<AppContext> ctx = AppContext::makeLocal(dataDir);
        AppContext::install(ctx);
        QCoro::waitFor(AccessService::refreshSession());
        const auto stored = pw::test::waitFor(ctx->secure->read(QStringLiteral("auth_token")));
        QVERIFY(stored && stored.value() && stored.value()->size() == 43);

        QVERIFY(pw::test::waitFor(AccessService::markRead("stage_01", "1.1")).ok());
        QVERIFY(pw::test::waitFor(AccessService::markRead("stage_01", "zhu")).ok());
        // The reports run on after the marks are stored; the server counts them once they are in.
        QTRY_COMPARE(AccessService::pendingReports(), 0);
        QVERIFY(QCoro::waitFor(AccessService::_wasReadEver("stage_01", "zhu")));
        const QByteArray stats = tool({"stats"});
        // The database began empty, so one login and two marks in stage_01 give exactly 1, 2 and
        // 2.
        QVERIFY2(stats.contains("readers\t1\n") && stats.contains("sections read this week\t2\n") &&
                     stats.contains("stage_01\t2\n"),
                 stats.constData());
    }
};

QTEST_GUILESS_MAIN(ServerAppTest)
#include "tst_server_app.moc"
