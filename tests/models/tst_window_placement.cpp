#include "platform/preferences_store.h"
#include "platform/app_context.h"
#include "reading/reader_prefs.h"
#include "settings/settings.h"
#include "shell/window_placement.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

using namespace pw;

// The window comes back where the reader left it, and its place is kept as
// it moves.
class TestWindowPlacement : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void restoresAndKeepsThePlace()
    {
        const auto ctx = pw::AppContext::makeLocal();
        pw::Settings settings(ctx);
        PreferencesStore &prefs = *ctx->prefs;
        QVERIFY(prefs.setString(ReaderPrefs::windowKey(), "40,50,700,600,0").ok());
        QQuickWindow window;
        window.setMinimumSize(QSize(420, 560));
        WindowPlacement placement(&window, &settings);
        placement.restore();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(700, 600));
        QCOMPARE(window.position(), QPoint(40, 50));

        window.setGeometry(60, 70, 820, 640);
        QTRY_COMPARE(prefs.getString(ReaderPrefs::windowKey()).value_or(QString()), QStringLiteral("60,70,820,640,0"));
    }

    // Too small for the window's minimum: grown to it; a place on no screen
    // keeps the size only.
    void heldToTheWindowAndTheScreens()
    {
        const auto ctx = pw::AppContext::makeLocal();
        pw::Settings settings(ctx);
        PreferencesStore &prefs = *ctx->prefs;
        QVERIFY(prefs.setString(ReaderPrefs::windowKey(), "-90000,-90000,100,100,0").ok());
        QQuickWindow window;
        window.setMinimumSize(QSize(420, 560));
        WindowPlacement placement(&window, &settings);
        placement.restore();
        QCOMPARE(window.size(), QSize(420, 560));
        QVERIFY(window.position() != QPoint(-90000, -90000));
    }

    // Asked for before the window is shown (neither the offscreen platform
    // nor an X server without a window manager keeps a window maximised, so
    // what is stored while maximised is not checked here).
    void maximisedComesBackMaximised()
    {
        const auto ctx = pw::AppContext::makeLocal();
        pw::Settings settings(ctx);
        PreferencesStore &prefs = *ctx->prefs;
        QVERIFY(prefs.setString(ReaderPrefs::windowKey(), "40,50,700,600,1").ok());
        QQuickWindow window;
        WindowPlacement placement(&window, &settings);
        placement.restore();
        QVERIFY(window.windowStates() & Qt::WindowMaximized);
        QCOMPARE(window.geometry(), QRect(40, 50, 700, 600));
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
