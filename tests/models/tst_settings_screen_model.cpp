#include "models/app_root_model.h"
#include "models/settings_screen_model.h"
#include "platform/app_context.h"
#include "progress/access_service.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;

class TestSettingsScreenModel : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<AppContext> m_ctx;
    PreferencesStore &prefs() { return *m_ctx->prefs; }
    MemorySecureStore &secure() { return static_cast<MemorySecureStore &>(*m_ctx->secure); }

    void fillStores()
    {
        secure().values.insert("device_id", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");
        secure().values.insert("auth_token", "tok-1");
        secure().values.insert("dark_mode", "true");
        prefs().setString("api_base_url", "https://reader.example");
        prefs().setUtf8("read_map", R"({"stage_01.1.1":1,"stage_02.2.1":2})");
        prefs().setString("update_frequency", "weekly");
        prefs().setBool("update_only_wifi", false);
        prefs().setBool("update_auto_install", true);
        prefs().setInt("update_last_check_ts", 5);
    }

private Q_SLOTS:
    void init()
    {
        m_ctx = AppContext::makeLocal();
        AppContext::install(m_ctx);
    }

    void darkModeLoaded_data()
    {
        QTest::addColumn<QString>("stored"); // "<none>": absent
        QTest::addColumn<bool>("dark");
        QTest::newRow("none") << "<none>" << false;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("True") << "True" << false;
    }
    void darkModeLoaded()
    {
        QFETCH(QString, stored);
        QFETCH(bool, dark);
        if (stored != "<none>")
            secure().values.insert("dark_mode", stored);
        SettingsScreenModel m;
        m.start();
        QTRY_COMPARE(m.darkMode(), dark);
        QTest::qWait(20);
        QCOMPARE(m.darkMode(), dark);
    }

    // The switch stores the choice, shows it and re-themes the app root.
    void darkModeToggled_data()
    {
        QTest::addColumn<bool>("failWrites");
        QTest::addColumn<bool>("withRoot");
        QTest::newRow("stored, root switches") << false << true;
        QTest::newRow("no root found") << false << false;
        QTest::newRow("store refuses: root stays") << true << true;
    }
    void darkModeToggled()
    {
        QFETCH(bool, failWrites);
        QFETCH(bool, withRoot);
        secure().failWrites = failWrites;
        AppRootModel root;
        SettingsScreenModel m;
        QSignalSpy finished(&root, &AppRootModel::toggleFinished);
        m._toggleDarkMode(true, withRoot ? &root : nullptr);
        QTRY_VERIFY(m.darkMode());
        if (withRoot)
            QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(root.isDarkMode(), withRoot && !failWrites);
        QCOMPARE(secure().values.value("dark_mode"), failWrites ? QString() : QStringLiteral("true"));
        if (!failWrites) {
            m._toggleDarkMode(false, withRoot ? &root : nullptr);
            QTRY_VERIFY(!m.darkMode());
            QTRY_COMPARE(secure().values.value("dark_mode"), QStringLiteral("false"));
            QTRY_VERIFY(!root.isDarkMode());
        }
    }

    void editorStartText_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent: the default server") << false << QString() << AccessService::defaultApiBase();
        QTest::newRow("empty: offline, empty field") << true << QString("") << QString("");
        QTest::newRow("stored address") << true << QString("http://10.0.0.2:8080") << QString("http://10.0.0.2:8080");
        QTest::newRow("stored with spaces, shown as stored") << true << QString(" https://a ") << QString(" https://a ");
    }
    void editorStartText()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        if (present)
            prefs().setString("api_base_url", stored);
        SettingsScreenModel m;
        QCOMPARE(m.serverAddressForEditor(), shown);
    }

    void saveAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("trimmed") << "  https://sync.example.org  " << "https://sync.example.org" << "已保存：https://sync.example.org";
        QTest::newRow("tabs and newlines") << "\thttp://10.0.0.2:8080\n" << "http://10.0.0.2:8080" << "已保存：http://10.0.0.2:8080";
        QTest::newRow("inner spaces kept") << " a b " << "a b" << "已保存：a b";
        QTest::newRow("empty: offline") << "" << "" << "已清除服务器地址（离线模式）";
        QTest::newRow("only spaces: offline") << "   " << "" << "已清除服务器地址（离线模式）";
    }
    void saveAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        SettingsScreenModel m;
        QSignalSpy spy(&m, &SettingsScreenModel::message);
        m.saveServerAddress(typed);
        QCOMPARE(prefs().getString("api_base_url").value_or("<absent>"), stored);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), message);
        // The next opening of the editor shows what was stored, never the default.
        QCOMPARE(SettingsScreenModel().serverAddressForEditor(), stored);
        QCOMPARE(QCoro::waitFor(AccessService::getApiBase()), stored);
    }

    void logOutCancelled()
    {
        fillStores();
        const QStringList keys = prefs().keys();
        SettingsScreenModel m;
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
        const auto secureBefore = secure().values;
        SettingsScreenModel m;
        QSignalSpy spy(&m, &SettingsScreenModel::message);
        m.requestLogOut();
        QVERIFY(!m.logOutConfirmText().isEmpty());
        m.confirmLogOut();
        QVERIFY(!m.logOutConfirmVisible());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("已退出登录"));
        QCOMPARE(prefs().keys(), QStringList());
        QCOMPARE(m.serverAddressForEditor(), AccessService::defaultApiBase());
        QVERIFY(!prefs().contains("update_frequency")); // "daily"
        QVERIFY(!prefs().contains("update_only_wifi")); // on
        QVERIFY(!prefs().contains("update_auto_install")); // off
        QCOMPARE(QCoro::waitFor(AccessService::readEverSections("stage_01")), QSet<QString>());
        QCOMPARE(QCoro::waitFor(AccessService::_weeklyReadCount()), 0);
        QCOMPARE(secure().values, secureBefore);
    }

    void clearCache()
    {
        QTemporaryDir root;
        const QString downloads = root.filePath("pathwend-updates");
        const QString cache = root.filePath("cache");
        QDir().mkpath(downloads);
        QDir().mkpath(cache + "/qmlcache");
        QFile(downloads + "/Pathwend-1.0.30.zip").open(QIODevice::WriteOnly);
        QFile(cache + "/keep.txt").open(QIODevice::WriteOnly);
        fillStores();
        const QStringList keys = prefs().keys();

        SettingsScreenModel m;
        m.setCacheFolders({downloads, cache});
        QSignalSpy spy(&m, &SettingsScreenModel::message);
        m.clearCache();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("缓存已清除"));
        QVERIFY(!QFileInfo::exists(downloads));
        QVERIFY(!QFileInfo::exists(cache + "/qmlcache"));
        QVERIFY(QFileInfo::exists(cache + "/keep.txt"));
        QCOMPARE(prefs().keys(), keys);
    }
};

QTEST_GUILESS_MAIN(TestSettingsScreenModel)
#include "tst_settings_screen_model.moc"
