/*
 * Checks that reading progress written out by ProgressArchive can be merged back into a
 * preferences store, and that an unsuitable file changes nothing. Marks are made through
 * AccessService, which finds the context set by AppContext::install(), while the archive and
 * prayer calls take m_ctx directly; both lead to the same store, so tests can compare it before
 * and after. An import reports how many entries it added or updated, and its error text tells a
 * foreign file from one that is missing.
 */
#include "platform/app_context.h"
#include "prayer/prayer_service.h"
#include "progress/access_service.h"
#include "progress/progress_archive.h"
#include "wait_for.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;
using test::must;

class TestProgressArchive : public QObject
{
    Q_OBJECT
  private:
    QTemporaryDir m_dir;
    std::shared_ptr<AppContext> m_ctx;
    // The same object as m_ctx->clock, kept under its own type so that tests can set the time.
    std::shared_ptr<TestClock> m_clock;

    PreferencesStore &prefs() { return *m_ctx->prefs; }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Sets the clock first because a mark is stored with the current time: stage_01, 1.1 and 2000
    // give the entry stage_01.1.1 with the value 2000. It then waits for the result, so the mark
    // is in the store on return.
    void markAt(const QString &stage, const QString &section, qint64 ms)
    {
        m_clock->setNowMs(ms);
        must(test::waitFor(AccessService::markRead(stage, section)));
    }

  private Q_SLOTS:
    void init()
    {
        // m_dir is shared between tests, so marks from the previous one would otherwise load with
        // the new context.
        QFile::remove(file("preferences.json"));
        m_ctx = AppContext::makeLocal(m_dir.path());
        m_clock = std::make_shared<TestClock>(1800000000000, QTimeZone("Asia/Shanghai"));
        m_ctx->clock = m_clock;
        AppContext::install(m_ctx);
    }

    // The reader's way back after "退出登录" (which clears the whole store):
    // every mark, the day count, the pointers and the prayers return, and the
    // secrets never left.
    void exportClearImportRestores()
    {
        markAt("stage_01", "1.1", 1700000000000);
        markAt("stage_03", "3.2", 1700000100000);
        markAt("stage_22", "zhu", 1700000200000);
        must(prefs().setInt("devotional_days", 12));
        must(prefs().setInt("devotional_ptr", 7));
        // The day has no leading zero, and the import must bring the text back exactly as stored.
        must(prefs().setString("devotional_date", "2026-12-5"));
        QVERIFY(PrayerService::addIn(*m_ctx, "为合伙人祷告", "求神赐合一").ok());
        must(prefs().setString("device_id", "1700000000000"));
        must(prefs().setString("device_id_override", "secret-device"));
        must(prefs().setString("api_base_url", "https://example.invalid"));
        const ReadMap before = AccessService::readMapNow();
        const QList<Prayer> prayersBefore = PrayerService::loadIn(*m_ctx);

        const Result<int> exported = ProgressArchive::exportToFile(*m_ctx, file("progress.json"));
        QVERIFY2(exported.ok(), qPrintable(exported.error()));
        QCOMPARE(exported.value(), 3);
        QFile out(file("progress.json"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray text = out.readAll();
        QCOMPARE(out.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{});
        // The closing quote in the second entry matters: the first mark's time has the same digits
        // as device_id but is written as a number, so the digits alone would match a correct
        // export.
        for (const char *secret : {"secret-device", "1700000000000\"", "example.invalid", "auth_token", "device_id"})
            QVERIFY2(!text.contains(secret), secret);

        must(prefs().clear());
        const Result<ImportReport> imported = ProgressArchive::importFromFile(*m_ctx, file("progress.json"));
        QVERIFY2(imported.ok(), qPrintable(imported.error()));
        QCOMPARE(imported.value().sectionsAdded, 3);
        // Only the added prayer counts; the fixed ones load even from an empty store.
        QCOMPARE(imported.value().prayersAdded, 1);
        QCOMPARE(AccessService::readMapNow(), before);
        QCOMPARE(PrayerService::loadIn(*m_ctx), prayersBefore);
        QCOMPARE(prefs().getInt("devotional_days"), 12);
        QCOMPARE(prefs().getInt("devotional_ptr"), 7);
        QCOMPARE(prefs().getString("devotional_date"), QStringLiteral("2026-12-5"));

        // The same file again adds nothing and writes nothing.
        const QByteArray stored = prefs().storedJson("read_map").value();
        const Result<ImportReport> again = ProgressArchive::importFromFile(*m_ctx, file("progress.json"));
        QVERIFY(again.ok());
        QCOMPARE(again.value().sectionsAdded, 0);
        // An equal time is not a later one, so it does not count as an update.
        QCOMPARE(again.value().marksUpdated, 0);
        QCOMPARE(again.value().prayersAdded, 0);
        QCOMPARE(prefs().storedJson("read_map").value(), stored);
        QCOMPARE(PrayerService::loadIn(*m_ctx).size(), prayersBefore.size());
    }

    // A merge never removes and keeps the later time of a mark; the larger
    // day count and the pointer with the later date win.
    void importMergesKeepingTheLater()
    {
        markAt("stage_01", "1.1", 2000);
        markAt("stage_01", "1.2", 5000);
        must(prefs().setInt("devotional_days", 30));
        must(prefs().setInt("devotional_sun_ptr", 2));
        must(prefs().setString("devotional_sun_date", "2026-12-6"));
        const QByteArray bytes =
            "{\"format\":\"pathwend-progress\",\"version\":1,"
            "\"read_map\":{\"stage_01.1.1\":9000,\"stage_01.1.2\":1000,\"stage_02.2.1\":3000},"
            "\"devotional\":{\"devotional_days\":4,\"devotional_sun_ptr\":5,\"devotional_sun_date\":\"2026-12-13\"}}";
        // Section 1.1 moves from 2000 to 9000 (updated), 1.2 keeps 5000 over 1000, and 2.1 is new
        // (added), hence one of each and three marks in all.
        const Result<ImportReport> r = ProgressArchive::importBytes(*m_ctx, bytes);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r.value().sectionsAdded, 1);
        QCOMPARE(r.value().marksUpdated, 1);
        const ReadMap map = AccessService::readMapNow();
        QCOMPARE(map.size(), 3);
        QCOMPARE(map.value("stage_01.1.1"), 9000);
        QCOMPARE(map.value("stage_01.1.2"), 5000);
        QCOMPARE(prefs().getInt("devotional_days"), 30);
        // The dates have to be compared as dates: as text, "2026-12-6" sorts after "2026-12-13"
        // and the stored pointer 2 would win.
        QCOMPARE(prefs().getInt("devotional_sun_ptr"), 5);
    }

    void foreignFileRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("PK\x03\x04 a zip perhaps");
        QTest::newRow("a list") << QByteArray("[1,2]");
        // Preferences hold read_map as a string of JSON and have no format field, whereas an
        // archive holds it as an object.
        QTest::newRow("our preferences file") << QByteArray("{\"read_map\":\"{\\\"stage_01.1.1\\\":1}\"}");
        QTest::newRow("another format") << QByteArray("{\"format\":\"other\",\"version\":1,\"read_map\":{}}");
        QTest::newRow("a later version") << QByteArray("{\"format\":\"pathwend-progress\",\"version\":2}");
        // The valid mark beside the bad one shows whether entries are stored before the whole file
        // has been checked.
        QTest::newRow("a mark that is text") << QByteArray("{\"format\":\"pathwend-progress\",\"version\":1,\"read_"
                                                           "map\":{\"stage_09.9.1\":1,\"stage_01.1.1\":\"x\"}}");
        QTest::newRow("a prayer field that is a number")
            << QByteArray("{\"format\":\"pathwend-progress\",\"version\":1,\"read_map\":{\"stage_09.9.1\":1},"
                          "\"prayers\":[{\"title\":1}]}");
        // The date decides which pointer wins, so a pointer alone cannot be merged.
        QTest::newRow("a pointer without its date")
            << QByteArray("{\"format\":\"pathwend-progress\",\"version\":1,\"devotional\":{\"devotional_ptr\":3}}");
        // The brackets balance, so this is well-formed JSON and the depth is what the row is
        // about.
        QByteArray deep = "{\"format\":\"pathwend-progress\",\"version\":1,\"x\":";
        deep += QByteArray(100, '[') + QByteArray(100, ']') + '}';
        QTest::newRow("nested 100 deep") << deep;
    }

    // Nothing changes, and the reason says the file is not ours.
    void foreignFileRefused()
    {
        QFETCH(QByteArray, bytes);
        // Existing values give a partial merge something to alter; the snapshots below are taken
        // after them, so any difference comes from the import.
        markAt("stage_01", "1.1", 2000);
        must(prefs().setInt("devotional_ptr", 1));
        const QStringList keys = prefs().keys();
        const QByteArray map = prefs().storedJson("read_map").value();
        write(file("foreign.json"), bytes);
        const Result<ImportReport> r = ProgressArchive::importFromFile(*m_ctx, file("foreign.json"));
        QVERIFY(!r.ok());
        QVERIFY2(ProgressArchive::isNotOurs(r.error()), qPrintable(r.error()));
        QCOMPARE(prefs().keys(), keys);
        QCOMPARE(prefs().storedJson("read_map").value(), map);
        QCOMPARE(prefs().getInt("devotional_ptr"), 1);
    }

    // The size cap holds before a byte is parsed; a missing file is not
    // called foreign.
    void oversizedAndMissingFiles()
    {
        QFile big(file("big.json"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte over the cap is the smallest size that has to be refused.
        QVERIFY(big.resize(ProgressArchive::kMaxFileBytes + 1));
        big.close();
        const Result<ImportReport> tooBig = ProgressArchive::importFromFile(*m_ctx, file("big.json"));
        QVERIFY(!tooBig.ok() && ProgressArchive::isNotOurs(tooBig.error()));
        const Result<ImportReport> missing = ProgressArchive::importFromFile(*m_ctx, file("absent.json"));
        QVERIFY(!missing.ok() && !ProgressArchive::isNotOurs(missing.error()));
        // Exporting into a folder that does not exist comes back as an error in the result.
        QVERIFY(!ProgressArchive::exportToFile(*m_ctx, file("no/such/folder/p.json")).ok());
    }
};

QTEST_GUILESS_MAIN(TestProgressArchive)
#include "tst_progress_archive.moc"
