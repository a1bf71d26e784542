#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Starts the real binary with its own data folder, lets it pass the welcome
// screen, grabs the window and checks the picture.
class TestSmoke : public QObject
{
    Q_OBJECT

    QImage runApp(const QString &dataDir, const QString &shot, bool collectAlways = false)
    {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The script engine collects at every allocation: an object that C++ or a binding still uses
        // but the collector does not see as held is then freed at once, not once in a long while.
        if (collectAlways)
            env.insert(QStringLiteral("QV4_MM_AGGRESSIVE_GC"), QStringLiteral("1"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // draw for real (xcb under Xvfb)
        // No keychain service: the app must fall back without hanging.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/pathwend-smoke"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(PATHWEND_APP), {QStringLiteral("--data-dir"), dataDir, QStringLiteral("--screenshot"),
                                                 shot, QStringLiteral("--screenshot-delay"),
                                                 collectAlways ? QStringLiteral("12000") : QStringLiteral("6000")});
        if (!app.waitForFinished(120000)) {
            app.kill();
            return {};
        }
        if (app.exitStatus() != QProcess::NormalExit || app.exitCode() != 0)
            return {};
        return QImage(shot);
    }

    static int distinctColours(const QImage &img)
    {
        QSet<QRgb> seen;
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3)
                seen.insert(img.pixel(x, y));
        return int(seen.size());
    }

  private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs a display: run under xvfb-run");
    }

    // The options as a reader or a script meets them: --help and --version
    // answer without a display, anything unknown or malformed stops with 2
    // before a window opens.
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says"); // in standard output (exit 0) or standard error
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--export-progress <FILE>";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "pathwend " PATHWEND_VERSION;
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "Unknown option 'bogus'";
        QTest::newRow("stray word") << QStringList{"stray"} << 2 << "Unexpected argument: stray";
        QTest::newRow("welcome value") << QStringList{"--welcome=go"} << 2 << "--welcome";
        QTest::newRow("delay not a number") << QStringList{"--screenshot-delay", "soon"} << 2 << "--screenshot-delay";
        QTest::newRow("unknown screen") << QStringList{"-platform", "offscreen", "--open", "nowhere"} << 2 << "--open";
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY")); // none of these may need one
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(PATHWEND_APP), args);
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), exitCode);
        const QString text =
            QString::fromLocal8Bit(exitCode == 0 ? app.readAllStandardOutput() : app.readAllStandardError());
        QVERIFY2(text.contains(says), qPrintable(text));
    }

    // The README's table of options and the app's --help name the same long
    // options, both ways.
    void helpMatchesReadme()
    {
        QFile readme(QStringLiteral(PATHWEND_SOURCE_DIR "/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(readme.readAll());
        const qsizetype from = text.indexOf(QStringLiteral("\n### Options\n"));
        QVERIFY(from >= 0);
        const qsizetype to = text.indexOf(QStringLiteral("\n#"), from + 1);
        static const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z][a-z-]*"));
        QSet<QString> documented;
        for (const QString &line : text.mid(from, to - from).split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1String("| `")))
                continue;
            const QString firstCell = line.section(QLatin1Char('|'), 1, 1);
            for (const auto &m : option.globalMatch(firstCell))
                documented.insert(m.captured());
        }
        QVERIFY(documented.size() >= 10);

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(PATHWEND_APP), {QStringLiteral("--help")});
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitCode(), 0);
        QSet<QString> listed;
        for (const QString &line : QString::fromLocal8Bit(app.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            // An option's line starts with its names; descriptions follow after two spaces.
            const QString names = line.trimmed().section(QStringLiteral("  "), 0, 0);
            if (!names.startsWith(QLatin1Char('-')))
                continue;
            for (const auto &m : option.globalMatch(names))
                listed.insert(m.captured());
        }
        QVERIFY(!listed.isEmpty());
        const QSet<QString> notListed = documented - listed;
        const QSet<QString> notDocumented = listed - documented;
        QVERIFY2(notListed.isEmpty(), qPrintable(QStringList(notListed.begin(), notListed.end()).join(' ')));
        QVERIFY2(notDocumented.isEmpty(),
                 qPrintable(QStringList(notDocumented.begin(), notDocumented.end()).join(' ')));
    }

    void reachesMainScreen_data()
    {
        QTest::addColumn<QByteArray>("storedTheme");
        QTest::addColumn<QRgb>("titleBar");
        QTest::addColumn<bool>("collectAlways");
        QTest::newRow("first start, light") << QByteArray() << QRgb(0xFFD4A574) << false;
        QTest::newRow("stored dark") << QByteArray("{\"dark_mode\":\"true\"}") << QRgb(0xFF2D2D2D) << false;
        QTest::newRow("collector at every allocation") << QByteArray() << QRgb(0xFFD4A574) << true;
    }
    void reachesMainScreen()
    {
        QFETCH(QByteArray, storedTheme);
        QFETCH(QRgb, titleBar);
        QFETCH(bool, collectAlways);
        QTemporaryDir dir;
        if (!storedTheme.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("secure-fallback.json")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(storedTheme);
        }
        const QString shot = QDir(QStringLiteral(PATHWEND_SHOTS_DIR))
                                 .filePath(QStringLiteral("smoke_%1.png")
                                               .arg(collectAlways           ? "collect_always"
                                                    : storedTheme.isEmpty() ? "light"
                                                                            : "dark"));
        QFile::remove(shot);
        const QImage img = runApp(dir.path(), shot, collectAlways);
        QVERIFY2(!img.isNull(), "the app did not save a screenshot");
        QVERIFY2(distinctColours(img) > 20, "the screenshot is blank");
        // Past the welcome screen: the home page's title bar in the stored
        // theme, on its paper background (kept in both themes).
        QCOMPARE(img.pixel(4, 4) | 0xFF000000, titleBar);
        QCOMPARE(img.pixel(4, img.height() / 2) | 0xFF000000, QRgb(0xFFFDF8F3));
    }
};

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_smoke.moc"
