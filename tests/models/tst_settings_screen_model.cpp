/*
 * Works SettingsScreenModel through the calls its buttons would make: theme switch, server
 * address, log-out, update settings, manual update check, download link and cache clearing. Tests
 * seed the preferences or the secure store of a fresh context, act on the model, then compare the
 * stored values with the texts sent through its message signal. Update checks run against a
 * FakeServer, and links go to a recording opener whose list is read afterwards. An empty stored
 * server address means offline while an absent one means the default server, a difference many of
 * the checks turn on.
 */
#include "fake_server.h"
#include "wait_for.h"
#include "models/app_root_model.h"
#include "settings/settings.h"
#include "shell/services.h"
#include "models/main_screen_model.h"
#include "models/settings_screen_model.h"
#include "platform/app_context.h"
#include "progress/access_service.h"
#include "update/install_kind.h"
#include "update/update_service.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;
using pw::test::FakeServer;
using Answer = FakeServer::Answer;

// Lets an Answer travel inside a QVariant, which QTest needs for the "answer" column and its
// QFETCH. It has to stand at file scope, ahead of that use.
Q_DECLARE_METATYPE(FakeServer::Answer)

class TestSettingsScreenModel : public QObject
{
    Q_OBJECT
  private:
    std::shared_ptr<AppContext> m_ctx;
    PreferencesStore &prefs() { return *m_ctx->prefs; }
    // Relies on makeLocal() supplying a MemorySecureStore, since the cast does not check it. Tests
    // use it to reach the raw values and the failWrites switch.
    MemorySecureStore &secure() { return static_cast<MemorySecureStore &>(*m_ctx->secure); }

    // Fills both stores so that log-out and cache clearing can show what they remove and what they
    // leave. The update settings differ from the defaults that logOutConfirmed names (daily, Wi-Fi
    // only on, automatic install off), so a reset is visible.
    void fillStores()
    {
        secure().values.insert("device_id", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");
        secure().values.insert("auth_token", "tok-1");
        secure().values.insert("dark_mode", "true");
        pw::test::must(prefs().setString("api_base_url", "https://reader.example"));
        pw::test::must(prefs().setUtf8("read_map", R"({"stage_01.1.1":1,"stage_02.2.1":2})"));
        pw::test::must(prefs().setString("update_frequency", "weekly"));
        pw::test::must(prefs().setBool("update_only_wifi", false));
        pw::test::must(prefs().setBool("update_auto_install", true));
        pw::test::must(prefs().setInt("update_last_check_ts", 5));
    }

    std::unique_ptr<pw::Services> m_services;

  private Q_SLOTS:
    void init()
    {
        // The context is kept in a member because tests reach into its stores, HTTP client and
        // link opener after the services have been built on it.
        m_ctx = AppContext::makeLocal();
        AppContext::install(m_ctx);
        m_services = std::make_unique<pw::Services>(m_ctx);
    }

    void darkModeLoaded_data()
    {
        QTest::addColumn<QString>("stored"); // "<none>": absent
        QTest::addColumn<bool>("dark");
        QTest::newRow("none") << "<none>" << false;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
        // Only the exact text "true" turns the dark theme on. A capital letter makes it an unknown
        // value, which counts as light, just like no value at all.
        QTest::newRow("True") << "True" << false;
    }
    void darkModeLoaded()
    {
        QFETCH(QString, stored);
        QFETCH(bool, dark);
        if (stored != "<none>")
            secure().values.insert("dark_mode", stored);
        SettingsScreenModel m;
        m.setServices(m_services.get());
        // What main reads once before the first frame; the screen shows the settings' choice.
        (void)QCoro::waitFor(m_services->settings()->loadDarkMode());
        m.start();
        QTRY_COMPARE(m.darkMode(), dark);
        // Looks again after the event loop has run for a while, so that a load finishing late and
        // flipping the switch would be noticed.
        QTest::qWait(20);
        QCOMPARE(m.darkMode(), dark);
    }

    // The switch shows the choice, re-themes the app root and stores it; a
    // refused write keeps the theme and says the next start goes back.
    void darkModeToggled_data()
    {
        // The two flags are independent: whether the secure store accepts the write, and whether
        // an app root shares these settings. Together the rows cover all four combinations.
        QTest::addColumn<bool>("failWrites");
        QTest::addColumn<bool>("withRoot");
        QTest::newRow("stored, root switches") << false << true;
        QTest::newRow("no root found") << false << false;
        QTest::newRow("store refuses: root switches, said") << true << true;
        QTest::newRow("store refuses, no root: said") << true << false;
    }
    void darkModeToggled()
    {
        QFETCH(bool, failWrites);
        QFETCH(bool, withRoot);
        secure().failWrites = failWrites;
        // The window's root state, over the same settings (or none).
        AppRootModel root;
        // With null services the root is not tied to the settings the screen changes, so it has to
        // stay light through both toggles.
        root.setServices(withRoot ? m_services.get() : nullptr);
        SettingsScreenModel m;
        m.setServices(m_services.get());
        m.setDisplayed(true);
        QSignalSpy said(&m, &SettingsScreenModel::message);
        m._toggleDarkMode(true);
        // Checked without waiting: the switch and the root take the new theme at once, before the
        // write has succeeded or failed.
        QVERIFY(m.darkMode());
        QCOMPARE(root.isDarkMode(), withRoot);
        // The write ends later, and its outcome shows in a different place for each case: a
        // refused one in the message, an accepted one in the stored value. The test waits on
        // whichever applies.
        if (failWrites)
            QTRY_COMPARE(said.size(), 1);
        else
            QTRY_COMPARE(secure().values.value("dark_mode"), QStringLiteral("true"));
        if (failWrites)
            QCOMPARE(said.at(0).at(0).toString(), QStringLiteral("主题设置未能保存，下次启动将恢复原设置"));
        QCOMPARE(root.isDarkMode(), withRoot);

        // Switching back repeats the whole path. With a refusing store the message comes a second
        // time, so it is not limited to the first failure.
        m._toggleDarkMode(false);
        QVERIFY(!m.darkMode());
        QVERIFY(!root.isDarkMode());
        if (failWrites)
            QTRY_COMPARE(said.size(), 2);
        else
            QTRY_COMPARE(secure().values.value("dark_mode"), QStringLiteral("false"));
        // An accepted write stays silent, which only this final count checks.
        QCOMPARE(said.size(), failWrites ? 2 : 0);
    }

    void editorStartText_data()
    {
        // Kept apart from the stored text because an absent key and an empty value mean different
        // things: the editor shows the default server for the first and an empty field for the
        // second.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent: the default server") << false << QString() << AccessService::defaultApiBase();
        QTest::newRow("empty: offline, empty field") << true << QString("") << QString("");
        QTest::newRow("stored address") << true << QString("http://10.0.0.2:8080") << QString("http://10.0.0.2:8080");
        // The editor shows the stored text untouched. Trimming belongs to saveServerAddress(), so
        // an address stored with spaces by other means still appears with them.
        QTest::newRow("stored with spaces, shown as stored")
            << true << QString(" https://a ") << QString(" https://a ");
    }
    void editorStartText()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        if (present)
            pw::test::must(prefs().setString("api_base_url", stored));
        SettingsScreenModel m;
        m.setServices(m_services.get());
        QCOMPARE(m.serverAddressForEditor(), shown);
    }

    void saveAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        // White space is cut from both ends only, tabs and line breaks included. The text is not
        // checked for being an address: " a b " is stored as "a b", and the message repeats the
        // trimmed form.
        QTest::newRow("trimmed") << "  https://sync.example.org  "
                                 << "https://sync.example.org"
                                 << "已保存：https://sync.example.org";
        QTest::newRow("tabs and newlines") << "\thttp://10.0.0.2:8080\n"
                                           << "http://10.0.0.2:8080"
                                           << "已保存：http://10.0.0.2:8080";
        QTest::newRow("inner spaces kept") << " a b "
                                           << "a b"
                                           << "已保存：a b";
        QTest::newRow("empty: offline") << ""
                                        << ""
                                        << "已清除服务器地址（离线模式）";
        QTest::newRow("only spaces: offline") << "   "
                                              << ""
                                              << "已清除服务器地址（离线模式）";
    }
    void saveAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        SettingsScreenModel m;
        m.setServices(m_services.get());
        QSignalSpy spy(&m, &SettingsScreenModel::message);
        m.saveServerAddress(typed);
        // The marker separates a missing key from an empty value. Clearing the field has to store
        // an empty string, because removing the key would bring the default server back instead of
        // going offline.
        QCOMPARE(prefs().getString("api_base_url").value_or("<absent>"), stored);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), message);
        // The next opening of the editor shows what was stored, never the default.
        SettingsScreenModel next;
        next.setServices(m_services.get());
        QCOMPARE(next.serverAddressForEditor(), stored);
        // AccessService reads the same key, so the address used for requests has to agree with the
        // one in the editor.
        QCOMPARE(QCoro::waitFor(AccessService::getApiBase()), stored);
    }

    void logOutCancelled()
    {
        fillStores();
        // The list of keys is enough to notice a log-out, since a confirmed one leaves the
        // preferences without any.
        const QStringList keys = prefs().keys();
        SettingsScreenModel m;
        m.setServices(m_services.get());
        QSignalSpy spy(&m, &SettingsScreenModel::message);
        m.confirmLogOut(); // not asked yet: nothing
        QCOMPARE(prefs().keys(), keys);
        m.requestLogOut();
        QVERIFY(m.logOutConfirmVisible());
        m.cancelLogOut();
        QVERIFY(!m.logOutConfirmVisible());
        QCOMPARE(prefs().keys(), keys);
        QCOMPARE(spy.size(), 0);
    }

    // After a confirmed log-out: default server, default update settings,
    // nothing read; device id, token and theme stay.
    void logOutConfirmed()
    {
        fillStores();
        // A copy taken beforehand and compared as a whole at the end, so an entry that was
        // removed, added or changed would show.
        const auto secureBefore = secure().values;
        SettingsScreenModel m;
        m.setServices(m_services.get());
        QSignalSpy spy(&m, &SettingsScreenModel::message);
        m.requestLogOut();
        QVERIFY(!m.logOutConfirmText().isEmpty());
        m.confirmLogOut();
        QVERIFY(!m.logOutConfirmVisible());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("已退出登录"));
        QCOMPARE(prefs().keys(), QStringList());
        // The default server returns because the address key is gone. Had log-out stored an empty
        // value instead, the editor would show an empty field and the app would be offline.
        QCOMPARE(m.serverAddressForEditor(), AccessService::defaultApiBase());
        QVERIFY(!prefs().contains("update_frequency"));    // "daily"
        QVERIFY(!prefs().contains("update_only_wifi"));    // on
        QVERIFY(!prefs().contains("update_auto_install")); // off
        // The read map went with the other preferences, so neither the sections ever read nor the
        // weekly count may still know the two marks from fillStores().
        QCOMPARE(QCoro::waitFor(AccessService::readEverSections("stage_01")), QSet<QString>());
        QCOMPARE(QCoro::waitFor(AccessService::_weeklyReadCount()), 0);
        QCOMPARE(secure().values, secureBefore);
    }

    // The row: an unknown frequency shows as daily; the dialog selects none
    // until one is picked. "取消" keeps everything; "保存" stores all three.
    void updateSettingsDialog()
    {
        pw::test::must(prefs().setString("update_frequency", "hourly"));
        pw::test::must(prefs().setBool("update_only_wifi", false));
        SettingsScreenModel m;
        m.setServices(m_services.get());
        QSignalSpy spy(&m, &SettingsScreenModel::message);
        m.start();
        QCOMPARE(m.updateRowSubtitle(), QStringLiteral("频率: 每日检查 · 仅WiFi: 关"));

        m._showUpdateSettings();
        QVERIFY(m.updateSettingsVisible());
        // The draft holds the stored text as it is, not the daily fallback of the row, so opening
        // the dialog does not quietly replace an unknown value.
        QCOMPARE(m.draftFrequency(), QStringLiteral("hourly"));
        QStringList values;
        for (const pw::FrequencyChoice &c : m.frequencyChoices())
            values << c.value;
        QCOMPARE(values, QStringList({"immediate", "daily", "weekly", "manual"}));
        QVERIFY(!values.contains(m.draftFrequency())); // no radio checked
        QCOMPARE(m.frequencyChoices().at(0).label, QStringLiteral("即时(每次打开检查)"));

        // Cancel: the copies go, the store and the row stay.
        m.setDraftFrequency("weekly");
        m.setDraftOnlyWifi(true);
        m.setDraftAutoInstall(true);
        m.cancelUpdateSettings();
        QVERIFY(!m.updateSettingsVisible());
        QCOMPARE(prefs().getString("update_frequency"), std::optional<QString>("hourly"));
        QCOMPARE(prefs().getBool("update_only_wifi"), std::optional<bool>(false));
        // This key was not stored at the start. Cancelling must not create it, even though its
        // draft had been switched on.
        QVERIFY(!prefs().contains("update_auto_install"));
        QCOMPARE(m.updateRowSubtitle(), QStringLiteral("频率: 每日检查 · 仅WiFi: 关"));
        QCOMPARE(spy.size(), 0);

        // Reopened: fresh copies of what is stored.
        m._showUpdateSettings();
        // The cancelled drafts were weekly, on and on. Seeing hourly, off and off shows that
        // opening reads the settings anew; automatic install is off because nothing is stored for
        // it.
        QCOMPARE(m.draftFrequency(), QStringLiteral("hourly"));
        QCOMPARE(m.draftOnlyWifi(), false);
        QCOMPARE(m.draftAutoInstall(), false);
        m.setDraftFrequency("immediate");
        m.setDraftOnlyWifi(true);
        m.setDraftAutoInstall(true);
        m.saveUpdateSettings();
        QVERIFY(!m.updateSettingsVisible());
        const QStringList keys = prefs().keys();
        // The order expected is not alphabetical. The first two keys were stored at the top of the
        // test and keep their places, and update_auto_install, stored for the first time by this
        // save, comes last. Taking the rest of the list also shows that no further key was added
        // behind them.
        QCOMPARE(keys.mid(keys.indexOf("update_frequency")),
                 QStringList({"update_frequency", "update_only_wifi", "update_auto_install"}));
        // Read back through the settings service as well, so the saved choices are known to reach
        // the code that asks it and not only the store.
        QCOMPARE(m_services->settings()->updateFrequency(), QStringLiteral("immediate"));
        QCOMPARE(m_services->settings()->updateOnlyWifi(), true);
        QCOMPARE(m_services->settings()->updateAutoInstall(), true);
        QCOMPARE(m.updateRowSubtitle(), QStringLiteral("频率: 即时检查 · 仅WiFi: 开"));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("更新设置已保存"));
    }

    void frequencyRowLabel_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        QTest::newRow("immediate") << "immediate"
                                   << "即时检查";
        QTest::newRow("daily") << "daily"
                               << "每日检查";
        QTest::newRow("weekly") << "weekly"
                                << "每周检查";
        QTest::newRow("manual") << "manual"
                                << "仅手动检查";
        // The match is exact, so "Weekly" is not weekly. Like the empty text, it falls back to the
        // daily label and does not leave the row blank.
        QTest::newRow("capitals") << "Weekly"
                                  << "每日检查";
        QTest::newRow("empty") << ""
                               << "每日检查";
    }
    void frequencyRowLabel()
    {
        QFETCH(QString, stored);
        QFETCH(QString, label);
        QCOMPARE(SettingsScreenModel::frequencyRowLabel(stored), label);
    }

    // The manual check tells the reader what really happened.
    void manualCheck_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("message"); // empty: the offer dialog
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QByteArray offer = R"({"update_available":true,"latest":{"version_name":"1.2.0","version_code":30,)"
                                 R"("download_url":"/dl/Pathwend-1.2.0.zip","release_notes":"修复若干问题"}})";
        // These two answers differ only in release_notes: a missing key brings the stock sentence,
        // while an empty one is respected and shows no text. Neither has a download_url, and the
        // offer still appears.
        const QByteArray noNotes = R"({"update_available":true,"latest":{"version_name":"1.2.0","version_code":30}})";
        const QByteArray emptyNotes =
            R"({"update_available":true,"latest":{"version_name":"1.2.0","version_code":30,"release_notes":""}})";
        QTest::newRow("update available") << false << Answer::json(offer) << QString() << "发现新版本 v1.2.0"
                                          << "修复若干问题";
        QTest::newRow("no notes: fallback") << false << Answer::json(noNotes) << QString() << "发现新版本 v1.2.0"
                                            << "有新版本可用，建议尽快更新。";
        QTest::newRow("empty notes stay empty") << false << Answer::json(emptyNotes) << QString() << "发现新版本 v1.2.0"
                                                << "";
        QTest::newRow("none available") << false << Answer::json(R"({"update_available":false})") << "当前已是最新版本"
                                        << QString() << QString();
        // A server error, an answer that is not JSON and no answer at all end in the same failure
        // text. None of them may pass for being up to date.
        QTest::newRow("500") << false << Answer::code(500) << "检查更新失败，请稍后再试" << QString() << QString();
        QTest::newRow("not JSON") << false << Answer::json("<html>") << "检查更新失败，请稍后再试" << QString()
                                  << QString();
        QTest::newRow("no answer") << false << Answer::noAnswer() << "检查更新失败，请稍后再试" << QString()
                                   << QString();
        // The server would answer 500 if it were asked. The separate offline text and the request
        // count of 0 show that it is not.
        QTest::newRow("offline") << true << Answer::code(500) << "离线模式，未检查更新" << QString() << QString();
    }
    void manualCheck()
    {
        QFETCH(bool, offline);
        QFETCH(Answer, answer);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // Over HTTPS: an offer answered over plain http is not taken by a build without a key.
        FakeServer server(FakeServer::Mode::Https);
        QVERIFY(server.start());
        // Gives the context's HTTP client the TLS settings that go with the fake server. It has to
        // happen before the check sends its request.
        m_ctx->http->setSslConfiguration(FakeServer::clientSslConfiguration());
        server.setAnswer("/api/v1/update/check", answer);
        // Keeps the no-answer row short: the check has to give up before QTRY_VERIFY does, which
        // by default is after five seconds.
        m_ctx->httpSettings.updateCheckMs = 400;
        pw::test::must(prefs().setString("update_frequency", "manual")); // the forced check still asks
        // Offline is set by storing an empty address. Leaving the key out would select the default
        // server instead.
        pw::test::must(prefs().setString("api_base_url", offline ? QString() : server.baseUrl()));

        SettingsScreenModel m;

        m.setServices(m_services.get());
        QSignalSpy spy(&m, &SettingsScreenModel::message);
        m._manualCheckUpdate();
        // This relies on checking() being true by the time _manualCheckUpdate() returns; otherwise
        // the wait would end before the answer is in.
        QTRY_VERIFY(!m.checking());
        QCOMPARE(server.requestsTo("/api/v1/update/check").size(), offline ? 0 : 1);
        // A check ends either in the offer dialog or in one message, never in both, so each branch
        // also rules out the other outcome.
        if (message.isEmpty()) {
            QVERIFY(m.offerVisible());
            QCOMPARE(m.offerTitle(), title);
            QCOMPARE(m.offerText(), text);
            QCOMPARE(spy.size(), 0);
        } else {
            QVERIFY(!m.offerVisible());
            QCOMPARE(spy.size(), 1);
            QCOMPARE(spy[0][0].toString(), message);
        }
    }

    // A copy installed by the system's package manager asks for no update at
    // start, and its update card says who updates it; the session still refreshes.
    void packagedCopyRunsNoUpdateCheck()
    {
        // Plain HTTP is enough here, because the test looks for an update request that is not
        // sent, rather than for an offer that is turned down.
        FakeServer server;
        QVERIFY(server.start());
        const QByteArray offer = R"({"update_available":true,"latest":{"version_name":"1.2.0","version_code":30,)"
                                 R"("download_url":"/dl/Pathwend-1.2.0.zip"}})";
        server.setAnswer("/api/v1/update/check", Answer::json(offer));
        server.setAnswer("/api/v1/auth/device-login", Answer::json(R"({"token":"new-token"})"));
        pw::test::must(prefs().setString("api_base_url", server.baseUrl()));
        // With this frequency an ordinary copy checks whenever it is opened, so only the package
        // manager setting can account for the missing request.
        pw::test::must(prefs().setString("update_frequency", "immediate"));
        secure().values.insert("device_id", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");
        InstallKind::setUpdatedByPackageManager(true);
        // The setting is static and outlives this test. The guard clears it even when a failing
        // QCOMPARE returns early, so that later tests do not run as a packaged copy.
        auto restore = qScopeGuard([] { InstallKind::setUpdatedByPackageManager(std::nullopt); });

        MainScreenModel main;
        main.setServices(m_services.get());
        QSignalSpy offered(&main, &MainScreenModel::showUpdateDialog);
        main.start();
        // Waiting for the login shows that start() got as far as the network. Without it, the zero
        // below could just mean that nothing had happened yet.
        QTRY_COMPARE(server.requestsTo("/api/v1/auth/device-login").size(), 1);
        QCOMPARE(server.requestsTo("/api/v1/update/check").size(), 0);
        QCOMPARE(offered.size(), 0);

        SettingsScreenModel m;

        m.setServices(m_services.get());
        QVERIFY(m.updatedByPackageManager());
        QCOMPARE(m.updateRowSubtitle(), QStringLiteral("此版本由系统软件包管理器更新"));
    }

    // "立即更新" hands the offered link to the browser; a covered screen says nothing.
    void offerAcceptedAndCoveredScreen()
    {
        FakeServer server(FakeServer::Mode::Https);
        QVERIFY(server.start());
        m_ctx->http->setSslConfiguration(FakeServer::clientSslConfiguration());
        server.setAnswer(
            "/api/v1/update/check",
            Answer::json(R"({"update_available":true,"latest":{"version_name":"1.2.0","download_url":"/dl/p.zip"}})"));
        pw::test::must(prefs().setString("api_base_url", server.baseUrl()));
        // Relies on makeLocal() supplying a RecordingUrlOpener, which notes the links it is given.
        auto *opener = static_cast<RecordingUrlOpener *>(m_ctx->urlOpener.get());
        SettingsScreenModel m;
        m.setServices(m_services.get());
        m._manualCheckUpdate();
        QTRY_VERIFY(m.offerVisible());
        m.acceptOffer();
        QVERIFY(!m.offerVisible());
        // The server offers the relative link /dl/p.zip, and the opener has to receive it resolved
        // against the server's address. It is handed over once.
        QCOMPARE(opener->opened, QList<QUrl>({QUrl(server.baseUrl() + "/dl/p.zip")}));

        server.setAnswer("/api/v1/update/check", Answer::json(R"({"update_available":false})"));
        // Created after the first check, so it counts only what the second one says.
        QSignalSpy spy(&m, &SettingsScreenModel::message);
        // With the screen shown, this answer would bring the up-to-date message, as manualCheck
        // expects. While it is covered the check still runs to its end, but without a word.
        m.setDisplayed(false);
        m._manualCheckUpdate();
        QTRY_VERIFY(!m.checking());
        // Leaves time for a message sent shortly after checking() turns false, since the count of
        // 0 would otherwise be taken too early.
        QTest::qWait(20);
        QCOMPARE(spy.size(), 0);
    }

    void openUpdateUrl_data()
    {
        QTest::addColumn<QString>("url");
        // handlerWorks is what the opener reports back, while handed tells whether the link should
        // reach the opener at all. Only the last row needs both to explain its message.
        QTest::addColumn<bool>("handlerWorks");
        QTest::addColumn<bool>("handed");
        QTest::addColumn<QString>("message"); // empty: nothing shown
        QTest::newRow("empty") << "" << true << false << "下载地址为空";
        QTest::newRow("https") << "https://dl.example.org/Pathwend-1.2.0.zip" << true << true << "";
        QTest::newRow("http") << "http://10.0.0.2:8080/p.zip" << true << true << "";
        // QUrl lowers the scheme and the host while parsing, so capitals do not keep a web address
        // from being accepted. The comparison below parses the expected text in the same way.
        QTest::newRow("HTTPS in capitals") << "HTTPS://DL.EXAMPLE.ORG/p.zip" << true << true << "";
        // From this row to the relative path the scheme is neither http nor https. Such a link is
        // turned down before it reaches the opener, even though the opener would have accepted it,
        // and the reader sees the general failure text.
        QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe" << true << false << "打开下载链接失败";
        QTest::newRow("program path") << "C:\\Windows\\notepad.exe" << true << false << "打开下载链接失败";
        QTest::newRow("javascript") << "javascript:alert(1)" << true << false << "打开下载链接失败";
        QTest::newRow("custom scheme") << "ms-settings:windowsupdate" << true << false << "打开下载链接失败";
        QTest::newRow("relative") << "/dl/p.zip" << true << false << "打开下载链接失败";
        // This link is acceptable and is handed over, but the opener reports failure. The reader
        // gets the same text as for a refused link.
        QTest::newRow("handler fails") << "https://dl.example.org/p.zip" << false << true << "打开下载链接失败";
    }
    void openUpdateUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, handlerWorks);
        QFETCH(bool, handed);
        QFETCH(QString, message);
        auto *opener = static_cast<RecordingUrlOpener *>(m_ctx->urlOpener.get());
        // Decides what the opener returns, so a failing system handler can be staged without
        // changing the link.
        opener->result = handlerWorks;
        SettingsScreenModel m;
        m.setServices(m_services.get());
        QSignalSpy spy(&m, &SettingsScreenModel::message);
        m._openUpdateUrl(url);
        QCOMPARE(opener->opened.size(), handed ? 1 : 0);
        if (handed)
            QCOMPARE(opener->opened.first(), QUrl(url));
        QCOMPARE(spy.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(spy[0][0].toString(), message);
    }

    void clearCache()
    {
        QTemporaryDir root;
        const QString downloads = root.filePath("pathwend-updates");
        const QString cache = root.filePath("cache");
        QDir().mkpath(downloads);
        QDir().mkpath(cache + "/qmlcache");
        // The temporary QFile is closed at the end of the statement and leaves an empty file
        // behind. The download folder is therefore not empty when it has to be removed.
        QFile(downloads + "/Pathwend-1.0.30.zip").open(QIODevice::WriteOnly);
        QFile(cache + "/keep.txt").open(QIODevice::WriteOnly);
        fillStores();
        const QStringList keys = prefs().keys();

        SettingsScreenModel m;

        m.setServices(m_services.get());
        // Points the model at the temporary folders, so that the test does not touch the real
        // cache of the machine it runs on.
        m.setCacheFolders({downloads, cache});
        QSignalSpy spy(&m, &SettingsScreenModel::message);
        m.clearCache();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("缓存已清除"));
        // The two folders are treated differently. The download folder goes as a whole, while the
        // cache folder loses its qmlcache part and keeps a file lying beside it.
        QVERIFY(!QFileInfo::exists(downloads));
        QVERIFY(!QFileInfo::exists(cache + "/qmlcache"));
        QVERIFY(QFileInfo::exists(cache + "/keep.txt"));
        // fillStores() put settings and read marks in place beforehand. Their keys must all
        // survive, because clearing the cache is not a log-out.
        QCOMPARE(prefs().keys(), keys);
    }
};

QTEST_GUILESS_MAIN(TestSettingsScreenModel)
#include "tst_settings_screen_model.moc"
