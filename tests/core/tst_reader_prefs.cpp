/*
 * Checks the ReaderPrefs functions for stepping the text size and for storing that size and the
 * window's place. Stepping is plain arithmetic within limits; the other tests write to a
 * PreferencesStore of their own and read back through ReaderPrefs, so nothing passes from one test
 * to the next. Both stored values are also tested with unusable content, and their keys against
 * the prefixes that decide what is synced.
 */
#include "platform/preferences_store.h"
#include "reading/reader_prefs.h"

#include <QTest>

using namespace pw;

// The text size and the window's place: their keys, ranges and stored forms.
class TestReaderPrefs : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void textScaleSteps_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("expected");
        QTest::newRow("up from 1") << 1.0 << 1 << 1.1;
        QTest::newRow("four up") << 1.0 << 4 << 1.4;
        // 1.55 + 0.1 would be 1.65, above the limit of 1.6.
        QTest::newRow("held at the top") << 1.55 << 1 << 1.6;
        QTest::newRow("down from 1") << 1.0 << -1 << 0.9;
        QTest::newRow("held at the bottom") << 0.9 << -1 << 0.85;
        // Steps count from the given value and do not snap to whole tenths: 0.85 goes to 0.95, not
        // to 0.9.
        QTest::newRow("up from the bottom") << 0.85 << 1 << 0.95;
        // Even zero steps bring the value within the limits.
        QTest::newRow("far outside") << 7.0 << 0 << 1.6;
        // NaN compares false with both limits, so limiting alone would not catch it; it falls back
        // to 1.0.
        QTest::newRow("not a number") << qQNaN() << 0 << 1.0;
    }
    void textScaleSteps()
    {
        QFETCH(double, from);
        QFETCH(int, steps);
        QFETCH(double, expected);
        // QCOMPARE allows a tiny difference between doubles, so the sums need not be exact to the
        // last bit.
        QCOMPARE(ReaderPrefs::stepped(from, steps), expected);
    }

    // Stored under a "settings" key (the sync carries those); a value of
    // another type or out of range reads as the nearest sound one.
    void textScaleStored()
    {
        PreferencesStore prefs;
        // With nothing stored the size is 1.0.
        QCOMPARE(ReaderPrefs::textScale(prefs), 1.0);
        QVERIFY(ReaderPrefs::textScaleKey().startsWith(QLatin1String("settings")));
        QVERIFY(ReaderPrefs::setTextScale(prefs, 1.4).ok());
        // The key is spelled out, so renaming it fails here; sizes already stored would be lost
        // with the old name.
        QCOMPARE(prefs.getDouble("settings_text_scale"), 1.4);
        QCOMPARE(ReaderPrefs::textScale(prefs), 1.4);
        // A whole number is accepted as a size and then held at 1.6, while the text further down
        // gives 1.0.
        QVERIFY(prefs.setInt("settings_text_scale", 9).ok());
        QCOMPARE(ReaderPrefs::textScale(prefs), 1.6);
        QVERIFY(prefs.setString("settings_text_scale", "big").ok());
        QCOMPARE(ReaderPrefs::textScale(prefs), 1.0);
    }

    void windowPlace_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("valid");
        QTest::newRow("placed") << "10,20,900,700,0" << true;
        // A negative position is valid, as on a screen left of the main one; only the size must be
        // above zero.
        QTest::newRow("maximised") << "-5,0,1000,800,1" << true;
        QTest::newRow("too few parts") << "10,20,900" << false;
        QTest::newRow("a word") << "10,20,wide,700,0" << false;
        QTest::newRow("no size") << "10,20,0,700,0" << false;
    }
    void windowPlace()
    {
        QFETCH(QString, stored);
        QFETCH(bool, valid);
        PreferencesStore prefs;
        QVERIFY(prefs.setString(ReaderPrefs::windowKey(), stored).ok());
        const auto w = ReaderPrefs::window(prefs);
        QCOMPARE(w.has_value(), valid);
        // The rows that expect no window have nothing to write back, and reading *w there would be
        // undefined.
        if (valid) {
            QVERIFY(ReaderPrefs::setWindow(prefs, *w).ok());
            // Writing the parsed place back must give exactly the same text, so no part is lost or
            // reordered.
            QCOMPARE(prefs.getString(ReaderPrefs::windowKey()), stored);
        }
        // Kept on this machine: outside every prefix the sync sends.
        for (const char *synced : {"read_map", "bookmark", "settings"})
            QVERIFY(!ReaderPrefs::windowKey().startsWith(QLatin1String(synced)));
    }
};

QTEST_GUILESS_MAIN(TestReaderPrefs)
#include "tst_reader_prefs.moc"
