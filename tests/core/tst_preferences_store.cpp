#include "platform/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using pw::PreferencesStore;

class TestPreferencesStore : public QObject {
    Q_OBJECT
private:
    QString fileIn(const QTemporaryDir &dir) { return dir.filePath(QStringLiteral("preferences.json")); }
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void typesAndOrderSurviveRestart()
    {
        QTemporaryDir dir;
        {
            PreferencesStore s(fileIn(dir));
            QVERIFY(s.setString(QStringLiteral("zeta"), QStringLiteral("文本")));
            QVERIFY(s.setInt(QStringLiteral("alpha"), 3));
            QVERIFY(s.setDouble(QStringLiteral("whole_real"), 3.0));
            QVERIFY(s.setDouble(QStringLiteral("real"), 3.5));
            QVERIFY(s.setBool(QStringLiteral("flag"), false));
            QVERIFY(s.setInt(QStringLiteral("big"), 1765000000000LL));
            // Rewriting a key keeps its place.
            QVERIFY(s.setString(QStringLiteral("zeta"), QStringLiteral("again")));
        }
        PreferencesStore s(fileIn(dir));
        QCOMPARE(s.keys(), (QStringList{"zeta", "alpha", "whole_real", "real", "flag", "big"}));
        QCOMPARE(s.getString("zeta"), std::optional<QString>(QStringLiteral("again")));
        QCOMPARE(s.getInt("alpha"), std::optional<qint64>(3));
        QCOMPARE(s.getInt("big"), std::optional<qint64>(1765000000000LL));
        QCOMPARE(s.getBool("flag"), std::optional<bool>(false));
        // An integer stays an integer and a real stays a real, even 3.0.
        QCOMPARE(s.value("alpha").typeId(), int(QMetaType::LongLong));
        QCOMPARE(s.value("whole_real").typeId(), int(QMetaType::Double));
        QCOMPARE(s.getDouble("whole_real"), std::optional<double>(3.0));
        QCOMPARE(s.getDouble("real"), std::optional<double>(3.5));
        QVERIFY(!s.getInt("whole_real"));
        QVERIFY(!s.getDouble("alpha"));
        QVERIFY(!s.getString("alpha"));
        QVERIFY(!s.getBool("missing"));

        const QByteArray text = readAll(fileIn(dir));
        QVERIFY(text.indexOf("\"zeta\"") < text.indexOf("\"alpha\""));
        QVERIFY(text.contains("3.0"));
    }

    void removeAndClear()
    {
        QTemporaryDir dir;
        {
            PreferencesStore s(fileIn(dir));
            s.setString("a", "1");
            s.setString("b", "2");
            s.setString("c", "3");
            QSignalSpy spy(&s, &PreferencesStore::changed);
            QVERIFY(s.remove("b"));
            QCOMPARE(spy.count(), 1);
            QVERIFY(s.remove("not-there"));
            QCOMPARE(spy.count(), 1);
            s.setString("b", "again");
        }
        {
            PreferencesStore s(fileIn(dir));
            QCOMPARE(s.keys(), (QStringList{"a", "c", "b"}));
            QVERIFY(s.clear());
            QVERIFY(s.keys().isEmpty());
        }
        PreferencesStore s(fileIn(dir));
        QVERIFY(s.keys().isEmpty());
        QCOMPARE(readAll(fileIn(dir)).trimmed(), QByteArray("{}"));
    }

    void unreadableFileIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("{\"a\": ");
        QTest::newRow("list") << QByteArray("[1, 2]");
        QTest::newRow("nested value") << QByteArray("{\"a\": {\"b\": 1}}");
        QTest::newRow("null value") << QByteArray("{\"a\": null}");
        QTest::newRow("text") << QByteArray("\"just text\"");
    }
    void unreadableFileIsMovedAside()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        {
            QFile f(fileIn(dir));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Preferences file .* moved aside to .*preferences\\.json\\.corrupt-\\d+"));
        PreferencesStore s(fileIn(dir));
        QVERIFY(s.keys().isEmpty());
        const QStringList aside = QDir(dir.path()).entryList({"preferences.json.corrupt-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(dir.filePath(aside.first())), content);
        // The store works normally afterwards.
        QVERIFY(s.setInt("n", 1));
        PreferencesStore again(fileIn(dir));
        QCOMPARE(again.getInt("n"), std::optional<qint64>(1));
    }

    void memoryOnlyStoreWritesNothing()
    {
        PreferencesStore s;
        QVERIFY(s.setString("k", "v"));
        QCOMPARE(s.getString("k"), std::optional<QString>("v"));
    }
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferences_store.moc"
