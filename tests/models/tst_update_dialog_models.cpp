/*
 * Tests the two models behind the update dialogs: the offer's texts are checked directly, the
 * download against a local HTTPS server. init() gives each run its own context, services,
 * temporary directory and server, and points the process-wide UpdateSetup at that directory;
 * cleanup() puts the setup back. A download test first tells the server how to answer, then starts
 * the model with an offer that carries the package address and checksum. Progress is followed
 * through the model's changed signal, which has to be connected before start().
 */
#include "fake_server.h"
#include "models/update_dialog_models.h"
#include "platform/app_context.h"
#include "shell/services.h"
#include "update/update_service.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;
using pw::test::FakeServer;
using Answer = FakeServer::Answer;

namespace {

// Builds an offer that is always version 1.0.30, the number the expected titles contain. The text
// tests leave the address and checksum empty because they download nothing.
UpdateInfo offer(bool force, const QString &notes, const QString &url = {}, const QString &sha = {})
{
    UpdateInfo::Fields f;
    f.available = true;
    f.force = force;
    f.versionName = QStringLiteral("1.0.30");
    f.versionCode = 30;
    f.releaseNotes = notes;
    f.downloadUrl = url;
    f.sha256 = sha;
    return UpdateInfo(std::move(f));
}

} // namespace

class TestUpdateDialogModels : public QObject
{
    Q_OBJECT
  private:
    std::shared_ptr<AppContext> m_ctx;
    std::unique_ptr<pw::Services> m_services;
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<QTemporaryDir> m_tmp;
    // The body that the server sends in pieces and that packageSha() hashes, so the checksum
    // matches whenever the whole package arrives.
    QByteArray m_package;

    QString packageUrl() const { return m_server->baseUrl() + QStringLiteral("/dl/pathwend-30.zip"); }
    QString packageSha() const
    {
        return QString::fromLatin1(QCryptographicHash::hash(m_package, QCryptographicHash::Sha256).toHex());
    }
    // Every message the dialog showed, in order, without repeats.
    static QStringList messagesOf(UpdateProgressModel &m, QSignalSpy &spy, QStringList *seen)
    {
        Q_UNUSED(spy);
        // Compares with the last entry only, so A, A, B, A is kept as A, B, A.
        if (seen->isEmpty() || seen->constLast() != m.message())
            seen->append(m.message());
        return *seen;
    }

  private Q_SLOTS:
    void init()
    {
        m_ctx = AppContext::makeLocal();
        AppContext::install(m_ctx);
        m_services = std::make_unique<pw::Services>(m_ctx);
        m_tmp = std::make_unique<QTemporaryDir>();
        // current() hands out a reference to shared state, so this assignment reaches the update
        // code without being passed along, and it would leak into the next test if cleanup() did
        // not undo it.
        UpdateSetup::current() = UpdateSetup{m_tmp->path(), m_tmp->filePath(QStringLiteral("updates")), {}, 5000};
        m_server = std::make_unique<FakeServer>(FakeServer::Mode::Https);
        // If the server does not start, the failed check in init() makes Qt Test skip the test
        // function.
        QVERIFY(m_server->start());
        // Has to be set before the first request, so that the client's connection to the fake
        // server uses the matching TLS settings.
        m_ctx->http->setSslConfiguration(FakeServer::clientSslConfiguration());
        m_package = QByteArray(400 * 1024, 'p');
    }
    void cleanup()
    {
        m_server.reset();
        UpdateSetup::current() = UpdateSetup{};
    }

    // The force flag chooses the title, the notes choose the body. Empty notes give the same
    // fallback sentence whether the update is forced or not.
    void offerTexts_data()
    {
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("normal with notes") << false << "修正了若干问题\n更快的启动"
                                           << "发现新版本 v1.0.30"
                                           << "修正了若干问题\n更快的启动";
        QTest::newRow("normal without notes") << false << ""
                                              << "发现新版本 v1.0.30"
                                              << "有新版本可用，建议尽快更新。";
        QTest::newRow("forced with notes") << true << "安全更新"
                                           << "⚠️ 必须更新到 v1.0.30"
                                           << "安全更新";
        QTest::newRow("forced without notes") << true << ""
                                              << "⚠️ 必须更新到 v1.0.30"
                                              << "有新版本可用，建议尽快更新。";
    }
    void offerTexts()
    {
        QFETCH(bool, force);
        QFETCH(QString, notes);
        QFETCH(QString, title);
        QFETCH(QString, body);
        UpdateOfferModel m;
        QSignalSpy spy(&m, &UpdateOfferModel::infoChanged);
        m.setInfo(offer(force, notes));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(m.title(), title);
        // The title is also offered in two parts, which must join to the same string, spaces
        // included.
        QCOMPARE(m.titleEmoji() + m.titleText(), title);
        QCOMPARE(m.body(), body);
        QCOMPARE(m.hasNotes(), !notes.isEmpty());
        QCOMPARE(m.notesHeading(), QStringLiteral("更新内容："));
        QCOMPARE(m.force(), force);
        // A forced offer must not be dismissable; the later text is still filled in, so it does
        // not tell the two kinds apart.
        QCOMPARE(m.dismissable(), !force);
        QCOMPARE(m.forceNote(), QStringLiteral("此版本为强制更新"));
        QCOMPARE(m.laterText(), QStringLiteral("以后再说"));
        QCOMPARE(m.updateText(), QStringLiteral("立即更新"));
        // The no-update value clears the offer.
        m.setInfo(UpdateInfo());
        QVERIFY(!m.force());
    }

    // Percentages are rounded, not cut: 0.996 is 99.6 and shows as 100%, 0.005 is 0.5 and shows as
    // 1%. So 100% can appear before the last byte has arrived.
    void progressMessage()
    {
        QCOMPARE(UpdateProgressModel::progressMessage(0.42), QStringLiteral("下载中 42%"));
        QCOMPARE(UpdateProgressModel::progressMessage(0.0), QStringLiteral("下载中 0%"));
        QCOMPARE(UpdateProgressModel::progressMessage(0.996), QStringLiteral("下载中 100%"));
        QCOMPARE(UpdateProgressModel::progressMessage(0.005), QStringLiteral("下载中 1%"));
    }

    // Ready → downloading → per-chunk percentages → the installer's message,
    // a full bar, "关闭", and the program asked to end 1.5 s later.
    void runsToSuccess()
    {
        // Four slices of 100 KiB at offsets 0, 100, 200 and 300 KiB make up the whole 400 KiB
        // package.
        QList<QByteArray> chunks;
        for (int i = 0; i < 4; ++i)
            chunks.append(m_package.mid(i * 100 * 1024, 100 * 1024));
        // The last argument makes the server announce the length, without which no percentage can
        // be worked out.
        m_server->setAnswer(QStringLiteral("/dl/pathwend-30.zip"), Answer::streamed(chunks, 20, true));
        UpdateProgressModel m;
        m.setServices(m_services.get());
        // Keeps the model from ending the test process; quitRequested is still emitted and can be
        // counted.
        m.setProperty("quitOnSuccess", false);
        // Shortens the wait before the quit request to 300 ms, yet leaves room to see below that
        // it has not come at the moment of finishing.
        m.setProperty("quitDelayMs", 300);
        QCOMPARE(m.message(), QStringLiteral("准备下载..."));
        QCOMPARE(m.progress(), 0.0);
        QVERIFY(!m.finished());
        QVERIFY(!m.running());
        QVERIFY(m.buttonText().isEmpty());

        QStringList seen;
        QList<double> bars;
        QSignalSpy spy(&m, &UpdateProgressModel::changed);
        // Connected before start(), because start() already sets the first message before it
        // returns.
        connect(&m, &UpdateProgressModel::changed, this, [&] {
            messagesOf(m, spy, &seen);
            bars.append(m.progress());
        });
        QSignalSpy quit(&m, &UpdateProgressModel::quitRequested);
        m.start(offer(false, {}, packageUrl(), packageSha()));
        QVERIFY(m.running());
        QCOMPARE(m.message(), QStringLiteral("正在下载..."));
        QTRY_VERIFY_WITH_TIMEOUT(m.finished(), 10000);
        QVERIFY(m.succeeded());
        QCOMPARE(m.message(), QStringLiteral("正在更新，请稍候..."));
        QCOMPARE(m.progress(), 1.0);
        QCOMPARE(m.buttonText(), QStringLiteral("关闭"));
        QVERIFY(!m.note().isEmpty());
        QCOMPARE(seen.constFirst(), QStringLiteral("正在下载..."));
        QCOMPARE(seen.constLast(), QStringLiteral("正在更新，请稍候..."));
        QVERIFY(seen.contains(QStringLiteral("下载中 100%")));
        // Skips the first and last messages, which are checked above; with a known length,
        // everything between them must be a percentage.
        for (const QString &s : seen.mid(1, seen.size() - 2))
            QVERIFY2(s.startsWith(QStringLiteral("下载中 ")), qPrintable(s));
        // The bar may pause but must not move back.
        for (qsizetype i = 1; i < bars.size(); ++i)
            QVERIFY(bars.at(i) >= bars.at(i - 1));
        QCOMPARE(quit.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(quit.size(), 1, 2000);
        // Once only.
        m.start(offer(false, {}, packageUrl(), packageSha()));
        // Leaves time for a second download to reach the server. The request count stays at 1, so
        // start() after a success does nothing.
        QTest::qWait(100);
        QCOMPARE(m_server->requests().size(), 1);
    }

    // Without an announced length the text stays "正在下载..." and the bar
    // empty until the end; a failure shows its message and "重试".
    void runsToFailure()
    {
        m_server->setAnswer(QStringLiteral("/dl/pathwend-30.zip"),
                            Answer::streamed({m_package.left(200 * 1024), m_package.mid(200 * 1024)}, 20, false));
        UpdateProgressModel m;
        m.setServices(m_services.get());
        m.setProperty("quitOnSuccess", false);
        QStringList seen;
        QSignalSpy spy(&m, &UpdateProgressModel::changed);
        connect(&m, &UpdateProgressModel::changed, this, [&] {
            messagesOf(m, spy, &seen);
            // A failed comparison in here returns only from the lambda; the test function goes on,
            // though the test is marked as failed.
            if (!m.finished())
                QCOMPARE(m.progress(), 0.0);
        });
        QSignalSpy quit(&m, &UpdateProgressModel::quitRequested);
        // A SHA-256 in hex has 64 digits, so "00ff" can never match, and the failure comes from
        // the checksum after a complete transfer.
        m.start(offer(true, {}, packageUrl(), QStringLiteral("00ff")));
        QTRY_VERIFY_WITH_TIMEOUT(m.finished(), 10000);
        QVERIFY(!m.succeeded());
        QCOMPARE(seen, (QStringList{"正在下载...", "文件校验失败，请重新下载"}));
        QCOMPARE(m.progress(), 0.0);
        QCOMPARE(m.buttonText(), QStringLiteral("重试"));
        QVERIFY(m.note().isEmpty());
        // Longer than the usual 1.5 s delay, which this test leaves unchanged, so a quit request
        // made after a failure would show up.
        QTest::qWait(1700);
        QCOMPARE(quit.size(), 0);
    }

    // A dialog closed while the download runs takes nothing with it.
    void closedWhileRunning()
    {
        // The first 1000 bytes and the rest go out separately, which keeps the transfer open while
        // the model is deleted.
        Answer slow = Answer::streamed({m_package.left(1000), m_package.mid(1000)}, 300, true);
        m_server->setAnswer(QStringLiteral("/dl/pathwend-30.zip"), slow);
        auto *m = new UpdateProgressModel;
        m->setServices(m_services.get());
        m->start(offer(false, {}, packageUrl(), packageSha()));
        // Waits until the request has reached the server; deleting earlier could test a download
        // that had not begun.
        QTRY_VERIFY(m_server->requests().size() == 1);
        delete m;
        // Runs the event loop so that late data and replies arrive after the delete. Nothing is
        // compared: the test passes if none of them touches the deleted model.
        QTest::qWait(900);
    }
};

QTEST_GUILESS_MAIN(TestUpdateDialogModels)
#include "tst_update_dialog_models.moc"
