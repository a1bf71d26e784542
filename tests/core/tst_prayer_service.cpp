/*
 * Checks how PrayerService builds, extends and stores its prayer list, using a preferences store
 * in a temporary folder. Tests add through addIn and read back through loadIn, both given the
 * context in m_ctx, which init() sets up with an empty store and a fixed clock. Replacing that
 * context with another on the same folder stands for a restart, so what loads afterwards has come
 * from disk. Other cases cover blank titles, unreadable stored values, failing saves and the codec
 * alone.
 */
#include "platform/app_context.h"
#include "prayer/prayer_service.h"
#include "wait_for.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;

class TestPrayerService : public QObject
{
    Q_OBJECT
  private:
    QTemporaryDir m_dir;
    std::shared_ptr<AppContext> m_ctx;

    // Goes through m_ctx on each call, so after restart() it returns the new context's store;
    // don't hold the reference across a restart.
    PreferencesStore &prefs() { return *m_ctx->prefs; }
    QList<Prayer> load() { return PrayerService::loadIn(*m_ctx); }
    Result<std::optional<Prayer>> add(const QString &title, const QString &content = {})
    {
        return PrayerService::addIn(*m_ctx, title, content);
    }
    static QStringList titles(const QList<Prayer> &list)
    {
        QStringList out;
        for (const Prayer &p : list)
            out.append(p.title());
        return out;
    }
    // A new process on the same data folder.
    void restart()
    {
        // The test clock is carried over; otherwise the new context would not have the date that
        // init() set.
        auto clock = m_ctx->clock;
        m_ctx = AppContext::makeLocal(m_dir.path());
        m_ctx->clock = clock;
        AppContext::install(m_ctx);
    }

  private Q_SLOTS:
    void init()
    {
        // m_dir lives as long as the test object, so the previous test's file must go before
        // makeLocal opens the store.
        QFile::remove(m_dir.filePath("preferences.json"));
        m_ctx = AppContext::makeLocal(m_dir.path());
        auto clock = std::make_shared<TestClock>(0, QTimeZone("Asia/Shanghai"));
        // 2027-01-04 00:30 in Shanghai is still 3 January in UTC.
        clock->setNow(QDateTime(QDate(2027, 1, 4), QTime(0, 30), QTimeZone("Asia/Shanghai")));
        m_ctx->clock = clock;
        AppContext::install(m_ctx);
    }

    void fixedPrayersFirst()
    {
        const QList<Prayer> all = load();
        QCOMPARE(titles(all), QStringList({"公司融资顺利", "团队合一", "家庭平安"}));
        QCOMPARE(all.at(0).date(), QStringLiteral("2026-03-15"));
        QVERIFY(all.at(0).isActive() && !all.at(1).isActive() && all.at(2).isActive());
    }

    // An added prayer is active, dated today by the local calendar, has the
    // next id, sits at the end and is there after a restart.
    void addedPrayerSurvivesRestart()
    {
        const auto r = add("  新的工作  ", " 求神开路 ");
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QVERIFY(r.value().has_value());
        // Title and content come back trimmed. The id follows the three fixed prayers, and 00:30
        // in Shanghai is 16:30 UTC the day before, so a UTC date would give 2027-01-03.
        QCOMPARE(*r.value(), Prayer("4", "新的工作", "求神开路", "", "active", "2027-01-04"));
        QVERIFY(add("第二个").value().has_value());

        restart();
        const QList<Prayer> all = load();
        QCOMPARE(titles(all), QStringList({"公司融资顺利", "团队合一", "家庭平安", "新的工作", "第二个"}));
        QCOMPARE(all.at(4).id(), QStringLiteral("5"));
        QCOMPARE(all.at(4).content(), QString());

        const QString key = PrayerService::storeKey();
        // The check is on prefixes, so a key such as settings_prayers would fail as well as
        // settings itself.
        for (const char *synced : {"read_map", "bookmark", "settings"})
            QVERIFY(!key.startsWith(QLatin1String(synced)));
    }

    void emptyTitleAddsNothing_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::newRow("both empty") << ""
                                    << "";
        QTest::newRow("only spaces") << "  \t "
                                     << "有说明";
        QTest::newRow("full-width space") << "\u3000"
                                          << "";
    }
    void emptyTitleAddsNothing()
    {
        QFETCH(QString, title);
        QFETCH(QString, content);
        // A blank title is no error: the result is ok but holds no prayer. The spy is connected
        // before the call so that a write made inside it is counted.
        QSignalSpy writes(&prefs(), &PreferencesStore::changed);
        const auto r = add(title, content);
        QVERIFY(r.ok());
        QVERIFY(!r.value().has_value());
        QCOMPARE(writes.size(), 0);
        QCOMPARE(load().size(), 3);
    }

    // A stored list that cannot be read never blocks the screen, and the next
    // prayer keeps it aside rather than writing over it.
    void damagedListKeptAside_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("not JSON") << QVariant(QStringLiteral("[{\"id\":"));
        QTest::newRow("an object") << QVariant(QStringLiteral("{\"id\":\"4\"}"));
        QTest::newRow("a number field") << QVariant(QStringLiteral("[{\"id\":4,\"title\":\"x\"}]"));
        QTest::newRow("an integer value") << QVariant(qint64(12));
    }
    void damagedListKeptAside()
    {
        QFETCH(QVariant, stored);
        pw::test::must(prefs().setValue(PrayerService::storeKey(), stored));
        QCOMPARE(load().size(), 3);

        const auto r = add("平安");
        QVERIFY2(r.ok(), qPrintable(r.error()));
        // An unreadable list supplies no ids: even the row whose object holds id 4 leaves the new
        // prayer with 4, one past the fixed three.
        QCOMPARE(r.value()->id(), QStringLiteral("4"));
        QStringList kept;
        for (const QString &k : prefs().keys())
            if (k.startsWith("kept_unreadable_prayer_list_"))
                kept.append(k);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(prefs().value(kept.first()), stored);
        restart();
        QCOMPARE(titles(load()).last(), QStringLiteral("平安"));
    }

    // A save that fails is reported and leaves the list as it was, so trying
    // again cannot add the prayer twice.
    void failedSaveChangesNothing()
    {
        QTemporaryDir dir;
        m_ctx = AppContext::makeLocal(dir.path());
        AppContext::install(m_ctx);
        QVERIFY(QDir().mkpath(dir.filePath("preferences.json"))); // a folder: every save fails
        const auto r = add("平安");
        QVERIFY(!r.ok());
        // PreferencesStore keeps a value in memory even when saving it fails, so addIn has to take
        // the new list back out; without that, four prayers would load here.
        QCOMPARE(load().size(), 3);
        QVERIFY(!prefs().contains(PrayerService::storeKey()));
    }

    void codecRoundTrip()
    {
        // Quote, backslash and newline all need escaping in JSON, so each must survive both
        // directions.
        const QList<Prayer> list{{"4", "引号\"与\\", "换行\n", "", "active", "2027-01-04"}};
        QCOMPARE(PrayerService::decode(PrayerService::encode(list)), list);
        QCOMPARE(PrayerService::decode("[]"), QList<Prayer>());
    }
};

QTEST_GUILESS_MAIN(TestPrayerService)
#include "tst_prayer_service.moc"
