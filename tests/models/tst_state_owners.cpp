/*
 * Drives the state owners held by Services over a local AppContext and counts their signals with
 * QSignalSpy, first owner by owner, then through the home, stage and section models. The tests
 * share m_ctx and m_services, which init() replaces before each run. A test changes state through
 * an owner or writes straight to the store, then compares signal counts and getters. A spy counts
 * only while it exists, so it has to be built after the setup and before the action under test.
 * Coroutines are run to their end with QCoro::waitFor; loading models are polled with QTRY_VERIFY.
 */
#include "models/home_page_model.h"
#include "models/section_detail_model.h"
#include "models/stage_detail_model.h"
#include "platform/app_context.h"
#include "progress/access_service.h"
#include "shell/services.h"
#include "shell/theme_mode.h"
#include "wait_for.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;

// The state owners announce what they change, and the screens' models follow
// them: a mark made on the section screen reaches the stage grid and the home
// banner through a signal, with no reload on the way back.
class TestStateOwners : public QObject
{
    Q_OBJECT
    std::shared_ptr<AppContext> m_ctx;
    // Declared after m_ctx, so the owners are destroyed before this class lets go of the context
    // they were built on.
    std::unique_ptr<Services> m_services;

    // Moves the test onto another context. Static calls such as AccessService::readMapNow() take
    // no context argument, so the installed context and the one given to Services must be the
    // same.
    void use(const std::shared_ptr<AppContext> &ctx)
    {
        m_ctx = ctx;
        AppContext::install(ctx);
        // Offline: a mark is not reported anywhere.
        test::must(ctx->prefs->setString(QStringLiteral("api_base_url"), QString()));
        // Built after the address is stored, so the new owners start with the empty address and no
        // spy ever sees that write.
        m_services = std::make_unique<Services>(ctx);
    }
    // Writes the raw JSON past ReadingProgress, as a sync would. A key joins stage and section
    // with a dot: "stage_03.3.4" is section 3.4 of stage_03.
    bool storeReadMap(const QString &json) { return m_ctx->prefs->setString(QStringLiteral("read_map"), json).ok(); }

  private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so one row's writes
    // do not reach the next.
    void init() { use(AppContext::makeLocal()); }

    void markAnnouncesTheMarkAndTheStatistics()
    {
        ReadingProgress &progress = *m_services->progress();
        QSignalSpy marked(&progress, &ReadingProgress::marked);
        QSignalSpy stats(&progress, &ReadingProgress::statisticsChanged);
        // waitFor() runs the event loop until the task ends, so signals emitted on the way are
        // already counted below.
        QVERIFY(QCoro::waitFor(progress.markRead(QStringLiteral("stage_03"), QStringLiteral("3.2"))).ok());
        QCOMPARE(marked.count(), 1);
        QCOMPARE(marked.at(0).at(0).toString(), QStringLiteral("stage_03"));
        QCOMPARE(marked.at(0).at(1).toString(), QStringLiteral("3.2"));
        // A write to read_map also raises statisticsChanged, as the table further down expects.
        // Exactly one here means that making a mark and storing it are not announced twice.
        QCOMPARE(stats.count(), 1);
        QCOMPARE(progress.revision(), 1);
        QVERIFY(progress.wasReadEver(QStringLiteral("stage_03"), QStringLiteral("3.2")));
        QCOMPARE(progress.readSections(QStringLiteral("stage_03")), 1);
        QCOMPARE(progress.weeklyReadCount(), 1);
        // The same mark is what the progress rules read.
        QVERIFY(AccessService::readMapNow().contains(ReadMap::keyFor("stage_03", "3.2")));
    }

    // A mark that cannot be stored is not announced as made.
    void unstoredMarkIsNotAnnounced()
    {
        QTemporaryDir dir;
        // use() stores a preference, so preferences.json already exists; without the file,
        // remove() would return false and end the test early.
        use(AppContext::makeLocal(dir.path()));
        // Every save now fails.
        QVERIFY(QFile::remove(dir.filePath("preferences.json")));
        // A directory now stands where the file was, and a directory cannot be opened for writing
        // as a file. Unlike a read-only flag, this also stops a user with full rights.
        QVERIFY(QDir().mkpath(dir.filePath("preferences.json")));
        QSignalSpy marked(m_services->progress(), &ReadingProgress::marked);
        QVERIFY(!QCoro::waitFor(m_services->progress()->markRead(QStringLiteral("stage_01"), QStringLiteral("1.1"))));
        QCOMPARE(marked.count(), 0);
    }

    // Whoever writes a key (a sync, an import, a log-out clearing the store),
    // its owner announces the change; other keys move nothing.
    void storeChangesAreAnnounced_data()
    {
        // Each row writes one key and lists the spies that must then count exactly one; a spy left
        // out of the list must stay at zero.
        QTest::addColumn<QString>("key"); // "" clears the store
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("announced");
        // textScale is missing on purpose: clearing a store that holds no text size is expected to
        // leave that signal silent.
        const QStringList settingsAll{"apiBaseUrl", "updateFrequency", "updateOnlyWifi", "updateAutoInstall", "window"};
        QTest::newRow("read map (a sync)")
            << "read_map" << QVariant(R"({"stage_02.2.1":1})") << QStringList{"statistics"};
        QTest::newRow("prayer list (an import)") << "prayer_list" << QVariant("[]") << QStringList{"prayers"};
        QTest::newRow("devotional days") << "devotional_days" << QVariant(4) << QStringList{"devotional"};
        QTest::newRow("server address") << "api_base_url" << QVariant("https://b") << QStringList{"apiBaseUrl"};
        // The update rows store values that differ from the defaults: weekly against daily, Wi-Fi
        // only off against on, auto-install on against off.
        QTest::newRow("frequency") << "update_frequency" << QVariant("weekly") << QStringList{"updateFrequency"};
        QTest::newRow("Wi-Fi only") << "update_only_wifi" << QVariant(false) << QStringList{"updateOnlyWifi"};
        QTest::newRow("auto-install") << "update_auto_install" << QVariant(true) << QStringList{"updateAutoInstall"};
        QTest::newRow("text size from another installation")
            << "settings_text_scale" << QVariant(1.3) << QStringList{"textScale"};
        QTest::newRow("window") << "window_geometry" << QVariant("1,2,300,400,0") << QStringList{"window"};
        QTest::newRow("a key nobody owns") << "bookmark_x" << QVariant(1) << QStringList{};
        // The value is an invalid QVariant because the clearing branch does not read it.
        QTest::newRow("log-out clears the store")
            << "" << QVariant() << (QStringList{"statistics", "prayers", "devotional"} + settingsAll);
    }
    void storeChangesAreAnnounced()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QStringList, announced);
        Settings &settings = *m_services->settings();
        QSignalSpy statistics(m_services->progress(), &ReadingProgress::statisticsChanged);
        QSignalSpy prayers(m_services->prayers(), &PrayerList::changed);
        QSignalSpy devotional(m_services->devotional(), &DevotionalProgress::changed);
        QSignalSpy apiBaseUrl(&settings, &Settings::apiBaseUrlChanged);
        QSignalSpy updateFrequency(&settings, &Settings::updateFrequencyChanged);
        QSignalSpy updateOnlyWifi(&settings, &Settings::updateOnlyWifiChanged);
        QSignalSpy updateAutoInstall(&settings, &Settings::updateAutoInstallChanged);
        QSignalSpy textScale(&settings, &Settings::textScaleChanged);
        QSignalSpy window(&settings, &Settings::windowChanged);
        // The keys must match the names in the announced column letter for letter; a misspelt name
        // in a row would make its spy be expected at zero.
        const QMap<QString, QSignalSpy *> spies{{"statistics", &statistics},
                                                {"prayers", &prayers},
                                                {"devotional", &devotional},
                                                {"apiBaseUrl", &apiBaseUrl},
                                                {"updateFrequency", &updateFrequency},
                                                {"updateOnlyWifi", &updateOnlyWifi},
                                                {"updateAutoInstall", &updateAutoInstall},
                                                {"textScale", &textScale},
                                                {"window", &window}};
        if (key.isEmpty())
            test::must(m_ctx->prefs->clear());
        else
            test::must(m_ctx->prefs->setValue(key, value));
        // Goes through all the spies, not just the announced ones, so a stray signal fails as
        // surely as a missing one. The message gives the name of the spy that was off.
        for (auto it = spies.cbegin(); it != spies.cend(); ++it)
            QVERIFY2(it.value()->count() == (announced.contains(it.key()) ? 1 : 0), qPrintable(it.key()));
        // For these three keys the getter must also give the new value, so an owner that signals
        // but keeps an old copy fails.
        if (key == QLatin1String("settings_text_scale"))
            QCOMPARE(settings.textScale(), 1.3);
        if (key == QLatin1String("update_frequency"))
            QCOMPARE(settings.updateFrequency(), QStringLiteral("weekly"));
        // "1,2,300,400,0" is read as x 1, y 2, width 300 and height 400; the fifth number is not
        // part of the rectangle.
        if (key == QLatin1String("window_geometry"))
            QCOMPARE(settings.windowRect(), QRect(1, 2, 300, 400));
    }

    // Typed settings over the store: defaults, writes under the shared keys.
    void settingsReadAndWriteTheirKeys()
    {
        Settings &settings = *m_services->settings();
        // Also removes the empty address that use() stored. With that key still present,
        // apiBaseUrl() would return the empty string and not the default.
        test::must(m_ctx->prefs->clear());
        QCOMPARE(settings.apiBaseUrl(), AccessService::defaultApiBase());
        QCOMPARE(settings.updateFrequency(), QStringLiteral("daily"));
        QVERIFY(settings.updateOnlyWifi());
        QVERIFY(!settings.updateAutoInstall());
        QCOMPARE(settings.textScale(), 1.0);
        QVERIFY(!settings.window());

        QSignalSpy scale(&settings, &Settings::textScaleChanged);
        // One step up from the default: 1.0 becomes 1.1, in the getter and in the store alike.
        settings.growText();
        QCOMPARE(settings.textScale(), 1.1);
        QCOMPARE(scale.count(), 1); // the store's own announcement adds nothing
        QCOMPARE(m_ctx->prefs->getDouble("settings_text_scale"), 1.1);
        // 9 is above the range and is cut to the upper limit of 1.6, where canGrowText() turns
        // false.
        settings.setTextScale(9);
        QCOMPARE(settings.textScale(), 1.6);
        QVERIFY(!settings.canGrowText());
        settings.resetText();
        QCOMPARE(settings.textScale(), 1.0);

        // A stored empty address differs from an absent one: with the key gone the default came
        // back above, now the empty string does.
        test::must(settings.setApiBaseUrl(QString()));
        QCOMPARE(settings.apiBaseUrl(), QString());
        test::must(settings.setUpdateFrequency("manual"));
        test::must(settings.setUpdateOnlyWifi(false));
        test::must(settings.setUpdateAutoInstall(true));
        // Read back through the store and not through Settings, so a setter that wrote under
        // another key would be caught.
        QCOMPARE(m_ctx->prefs->getString("update_frequency"), QStringLiteral("manual"));
        QCOMPARE(m_ctx->prefs->getBool("update_only_wifi"), false);
        QCOMPARE(m_ctx->prefs->getBool("update_auto_install"), true);
    }

    // One owner of the dark flag: the theme follows the settings, blending
    // only for the reader's switch.
    void darkFlagHasOneOwner()
    {
        Settings &settings = *m_services->settings();
        ThemeMode &theme = *m_services->themeMode();
        QSignalSpy dark(&settings, &Settings::darkModeChanged);
        // The start value is announced like a change but must not blend. It is the first of the
        // two darkModeChanged signals counted below.
        settings.takeStartDarkMode(true);
        QVERIFY(theme.dark());
        QVERIFY(!theme.animated());
        QVERIFY(QCoro::waitFor(settings.setDarkMode(false)).ok());
        QVERIFY(!theme.dark());
        QVERIFY(theme.animated());
        QCOMPARE(dark.count(), 2);
        // The cast has no run-time check and relies on makeLocal() supplying a MemorySecureStore.
        // The flag is kept there as the text "true" or "false".
        auto *secure = static_cast<MemorySecureStore *>(m_ctx->secure.get());
        QCOMPARE(secure->values.value("dark_mode"), QStringLiteral("false"));
        // What main reads before the first frame; taken without a blend.
        secure->values.insert("dark_mode", "true");
        // The value was put into the map behind the back of Settings, so the theme learns of it
        // only through this load. The reader's switch left animated() true, and the load has to
        // turn it off again.
        QVERIFY(QCoro::waitFor(settings.loadDarkMode()));
        QVERIFY(theme.dark());
        QVERIFY(!theme.animated());
    }

    void devotionalAndPrayersAnnounceTheirChanges()
    {
        QSignalSpy completed(m_services->devotional(), &DevotionalProgress::dayCompleted);
        QVERIFY(m_services->devotional()->completeDay().ok());
        QVERIFY(m_services->devotional()->completeDay().ok());
        QCOMPARE(completed.count(), 2);
        // The signal carries the running day count, so the second completion reports 2.
        QCOMPARE(completed.at(1).at(0).toInt(), 2);
        QCOMPARE(m_services->devotional()->days(), 2);

        QSignalSpy added(m_services->prayers(), &PrayerList::added);
        QSignalSpy changed(m_services->prayers(), &PrayerList::changed);
        const auto kept = m_services->prayers()->add(QStringLiteral(" 平安 "), QString());
        // Two separate answers: the result itself says that the call succeeded, its value that the
        // prayer was kept.
        QVERIFY(kept && kept.value());
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).value<Prayer>().title(), QStringLiteral("平安"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_services->prayers()->all().constLast().title(), QStringLiteral("平安"));
        // Blank text is not an error. The call succeeds, but the title is empty once trimmed, so
        // nothing is added and the count stays at 1.
        QVERIFY(m_services->prayers()->add(QStringLiteral("  "), QString()));
        QCOMPARE(added.count(), 1);
    }

    // The section screen marks; the stage grid under it and the home banner
    // under that follow the mark as it is made, without any reload call.
    void markOnSectionScreenReachesStageGridAndHomeBanner()
    {
        HomePageModel home;
        // Each model gets its services, then its ids, and only then start(), which loads in the
        // background; hence the polling of loading().
        home.setServices(m_services.get());
        home.start();
        QTRY_VERIFY(!home.loading());
        QVERIFY(home.progressReady());
        QCOMPARE(home.banner().stageLine, QStringLiteral("启程"));
        QCOMPARE(home.banner().weekly, QStringLiteral("本周已读 0 里"));

        StageDetailModel stage;
        stage.setServices(m_services.get());
        stage.setStageId(QStringLiteral("stage_03"));
        stage.start();
        QTRY_VERIFY(!stage.loading());
        // Gives false both for an unread card and for an id with no card, so the later check for
        // true also proves that the card exists.
        const auto readOf = [&](const QString &id) {
            for (const SectionCardData &card : stage.sectionCards()->rows()) {
                if (card.id == id)
                    return card.read;
            }
            return false;
        };
        QVERIFY(!readOf(QStringLiteral("3.2")));

        SectionDetailModel section;
        section.setServices(m_services.get());
        section.setStageId(QStringLiteral("stage_03"));
        section.setSectionId(QStringLiteral("3.2"));
        section.start();
        QTRY_VERIFY(!section.loading());
        QVERIFY(!section.isRead());

        // Set up once all three models have loaded, so that signals from loading are not counted
        // as effects of the mark.
        QSignalSpy marked(m_services->progress(), &ReadingProgress::marked);
        QSignalSpy grid(&stage, &StageDetailModel::sectionsChanged);
        QSignalSpy cards(stage.sectionCards(), &QAbstractItemModel::dataChanged);
        QSignalSpy banner(&home, &HomePageModel::progressChanged);
        // Returns nothing to wait on, so the test polls isRead() before it looks at the counts.
        section.markCurrentRead();
        QTRY_VERIFY(section.isRead());
        QCOMPARE(marked.count(), 1);
        QCOMPARE(grid.count(), 1);
        // The card changes in place: a model reset would not emit dataChanged and would leave this
        // at zero.
        QCOMPARE(cards.count(), 1);
        QVERIFY(readOf(QStringLiteral("3.2")));
        QCOMPARE(stage.readIdList(), QStringList{QStringLiteral("3.2")});
        QCOMPARE(banner.count(), 1);
        // The banner moves from its starting text to stage 3, the stage of the new mark, and the
        // weekly count goes from 0 to 1.
        QCOMPARE(home.banner().stageLine, QStringLiteral("第 3 程"));
        QCOMPARE(home.banner().weekly, QStringLiteral("本周已读 1 里"));
        QCOMPARE(m_services->progress()->readSections(QStringLiteral("stage_03")), 1);
    }

    // A test's next case: new owners over a new context; the models follow them.
    void modelsFollowNewOwners()
    {
        StageDetailModel stage;
        stage.setServices(m_services.get());
        stage.setStageId(QStringLiteral("stage_03"));
        stage.start();
        QTRY_VERIFY(!stage.loading());
        const auto ctx = AppContext::makeLocal();
        AppContext::install(ctx);
        // Renews the owners inside the same Services object, so the pointer that the stage model
        // holds stays valid.
        m_services->reset(ctx);
        // Has to come before storeReadMap(), which writes through m_ctx; otherwise the mark would
        // land in the old context.
        m_ctx = ctx;
        QVERIFY(storeReadMap(R"({"stage_03.3.4":1})"));
        // Checked without polling: the model must have followed the store write by the time that
        // write returns.
        QCOMPARE(stage.readIdList(), QStringList{QStringLiteral("3.4")});
    }
};

// Runs on QCoreApplication, so no display is needed. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestStateOwners)
#include "tst_state_owners.moc"
