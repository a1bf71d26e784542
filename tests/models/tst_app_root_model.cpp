/*
 * Checks how AppRootModel takes its dark flag at start, switches theme and has the choice stored.
 * Before each test, init installs a local context and builds Services over it; the model under
 * test reaches the theme state and the secure store through those services. The tests go to the
 * same store from the other side, to plant a value, refuse writes or read back what was written.
 * Services must be set on a model before it is toggled.
 */
#include "models/app_root_model.h"
#include "shell/theme_mode.h"
#include "platform/app_context.h"
#include "settings/settings.h"
#include "shell/services.h"

#include <QCoro/QCoroTask>

#include <QSignalSpy>
#include <QTest>

using pw::AppContext;
using pw::AppRootModel;

class TestAppRootModel : public QObject
{
    Q_OBJECT
    pw::MemorySecureStore *secure() { return static_cast<pw::MemorySecureStore *>(AppContext::current().secure.get()); }

    // Models get a bare pointer to this, so it has to outlive them; they are locals of a test, and
    // init replaces it only between tests.
    std::unique_ptr<pw::Services> m_services;

  private Q_SLOTS:
    void init()
    {
        const auto ctx = AppContext::makeLocal();
        AppContext::install(ctx);
        m_services = std::make_unique<pw::Services>(ctx);
    }

    // Only the exact text "true" means dark. Another case, "1" or a trailing space gives light, as
    // a missing value does.
    void startThemeFromStoredValue_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("dark");
        QTest::newRow("no value") << false << QString() << false;
        QTest::newRow("true") << true << "true" << true;
        QTest::newRow("True") << true << "True" << false;
        QTest::newRow("1") << true << "1" << false;
        QTest::newRow("empty") << true << "" << false;
        QTest::newRow("false") << true << "false" << false;
        QTest::newRow("true with space") << true << "true " << false;
    }
    void startThemeFromStoredValue()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(bool, dark);
        // A null pointer stands for a key that is absent, which is a different input from a stored
        // empty string.
        QCOMPARE(AppRootModel::darkFlagFromStored(present ? &stored : nullptr), dark);
        // What main reads before the first frame, through the key's owner.
        if (present)
            secure()->values.insert(QStringLiteral("dark_mode"), stored);
        QCOMPARE(QCoro::waitFor(m_services->settings()->loadDarkMode()), dark);
        QCOMPARE(m_services->settings()->darkMode(), dark);
    }

    void initialFlagIsTakenOnce()
    {
        AppRootModel m;
        m.setServices(m_services.get());
        m.setInitialDarkMode(true);
        // The first call used up the one chance to set the flag, so this one is ignored and the
        // model stays dark.
        m.setInitialDarkMode(false);
        QVERIFY(m.isDarkMode());
        QCOMPARE(m.theme().background, QColor::fromRgba(0xFF1A1A1A));
        QVERIFY(m.theme().dark);
    }

    // The theme follows the switch at once; the write's result comes after.
    // A refused write keeps the new theme for this run.
    void toggleSwitchesThenStores_data()
    {
        QTest::addColumn<bool>("failWrites");
        QTest::newRow("stored") << false;
        QTest::newRow("store refuses") << true;
    }
    void toggleSwitchesThenStores()
    {
        QFETCH(bool, failWrites);
        AppRootModel m;
        m.setServices(m_services.get());
        m.setInitialDarkMode(false);
        secure()->failWrites = failWrites;
        QSignalSpy done(&m, &AppRootModel::toggleFinished);
        m.toggleDarkMode(true);
        // No event loop has run since the toggle, so both the model and the shared theme state
        // must have changed inside the call.
        QVERIFY(m.isDarkMode());
        QVERIFY(m_services->themeMode()->dark());
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), !failWrites);
        QVERIFY(m.isDarkMode());
        // A refused write leaves no entry, and value() then returns a default QString.
        QCOMPARE(secure()->values.value("dark_mode"), failWrites ? QString() : QStringLiteral("true"));

        m.toggleDarkMode(false);
        QVERIFY(!m.isDarkMode());
        QVERIFY(!m_services->themeMode()->dark());
        QTRY_COMPARE(done.count(), 2);
        QCOMPARE(secure()->values.value("dark_mode"), failWrites ? QString() : QStringLiteral("false"));
    }

    void themeTables()
    {
        const pw::ThemeTable light = AppRootModel::lightTheme();
        const pw::ThemeTable dark = AppRootModel::darkTheme();
        QVERIFY(!light.dark);
        QVERIFY(dark.dark);
        QCOMPARE(light.primary, QColor::fromRgba(0xFFD4A574));
        QCOMPARE(dark.primary, QColor::fromRgba(0xFFD4A574));
        QCOMPARE(light.background, QColor::fromRgba(0xFFFDF8F3));
        QCOMPARE(light.appBar, QColor::fromRgba(0xFFD4A574));
        QCOMPARE(dark.appBar, QColor::fromRgba(0xFF2D2D2D));
        QCOMPARE(dark.card, QColor::fromRgba(0xFF2D2D2D));
        // 70 % of 255 is 178.5, rounded to 179; 60 % is 153.
        QCOMPARE(dark.textMedium.alpha(), 179);
        QCOMPARE(dark.textSmall.alpha(), 153);
        QCOMPARE(light.cardRadius, 12.0);
        QCOMPARE(light.buttonRadius, 8.0);
        QCOMPARE(dark.fontFamily, QStringLiteral("SimHei"));
    }
};

QTEST_GUILESS_MAIN(TestAppRootModel)
#include "tst_app_root_model.moc"
