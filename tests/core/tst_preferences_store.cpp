#include "platform/app_context.h"
#include "platform/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using pw::PreferencesStore;

class TestPreferencesStore : public QObject
{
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
            QVERIFY(s.setString("a", "1"));
            QVERIFY(s.setString("b", "2"));
            QVERIFY(s.setString("c", "3"));
            QSignalSpy spy(&s, &PreferencesStore::changed);
            QVERIFY(s.remove("b"));
            QCOMPARE(spy.count(), 1);
            QVERIFY(s.remove("not-there"));
            QCOMPARE(spy.count(), 1);
            QVERIFY(s.setString("b", "again"));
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
        QTest::newRow("text") << QByteArray("\"just text\"");
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("text after the object") << QByteArray("{\"a\": 1} x");
        QTest::newRow("nested 65 levels") << QByteArray("{\"a\": ") + QByteArray(64, '[') + QByteArray(64, ']') + "}";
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
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression("^Preferences file .* moved aside to .*preferences\\.json\\.corrupt-\\d+"));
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

    // One value of a type the store does not hold costs nothing else: it is
    // set aside under its own key, every other key loads, and the value is
    // written back unchanged until its owner writes the key.
    void badValueKeepsTheOthers_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("array") << QByteArray("[1, \"x\", {\"y\": null}]");
        QTest::newRow("object") << QByteArray("{\"b\": 1}");
        QTest::newRow("1e400") << QByteArray("1e400");
        QTest::newRow("-1e400") << QByteArray("-1e400");
        QTest::newRow("invalid UTF-8") << QByteArray("\"ab\xff\xfe\"");
        QTest::newRow("overlong UTF-8") << QByteArray("\"\xc0\xaf\"");
        QTest::newRow("lone high surrogate") << QByteArray("\"x\\ud800y\"");
        QTest::newRow("lone low surrogate") << QByteArray("\"\\udc00\"");
        QTest::newRow("raw control character") << QByteArray("\"a\x01b\"");
        QTest::newRow("nested 64 levels") << QByteArray(63, '[') + QByteArray(63, ']');
    }
    void badValueKeepsTheOthers()
    {
        QFETCH(QByteArray, bad);
        QTemporaryDir dir;
        const QByteArray content =
            "{\n \"api_base_url\": \"\",\n \"bad\": " + bad +
            ",\n \"read_map\": \"{\\\"stage_01.1.1\\\":1718000000000}\",\n \"n\": 7,\n \"pair\": \"\\ud83d\\ude00\"\n}";
        {
            QFile f(fileIn(dir));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        {
            PreferencesStore s(fileIn(dir));
            QCOMPARE(s.keys(), (QStringList{"api_base_url", "bad", "read_map", "n", "pair"}));
            // An offline reader stays offline.
            QCOMPARE(s.getString("api_base_url"), std::optional<QString>(QString()));
            QCOMPARE(s.getString("read_map"), std::optional<QString>(R"({"stage_01.1.1":1718000000000})"));
            QCOMPARE(s.getInt("n"), std::optional<qint64>(7));
            QCOMPARE(s.getString("pair"), std::optional<QString>(QStringLiteral("\U0001F600")));
            QVERIFY(s.contains("bad"));
            QVERIFY(!s.value("bad").isValid());
            QVERIFY(!s.getString("bad") && !s.getInt("bad") && !s.getDouble("bad") && !s.getBool("bad"));
            QCOMPARE(s.storedJson("bad"), std::optional<QByteArray>(bad));
            QVERIFY(QDir(dir.path()).entryList({"*.corrupt-*"}, QDir::Files).isEmpty());
            // A save writes the set-aside value back as it was.
            QVERIFY(s.setInt("n", 8));
        }
        QVERIFY(readAll(fileIn(dir)).contains("\"bad\": " + bad + ","));
        PreferencesStore s(fileIn(dir));
        QCOMPARE(s.getInt("n"), std::optional<qint64>(8));
        QCOMPARE(s.storedJson("bad"), std::optional<QByteArray>(bad));
        // Its owner writing the key replaces it.
        QVERIFY(s.setString("bad", "fine"));
        QCOMPARE(s.getString("bad"), std::optional<QString>("fine"));
    }

    // A file saved by an editor that puts a byte order mark in front loads as it is.
    void byteOrderMarkIsNotContent()
    {
        QTemporaryDir dir;
        {
            QFile f(fileIn(dir));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\xEF\xBB\xBF{\"api_base_url\": \"\"}");
        }
        PreferencesStore s(fileIn(dir));
        QCOMPARE(s.getString("api_base_url"), std::optional<QString>(QString()));
        QVERIFY(QDir(dir.path()).entryList({"*.corrupt-*"}).isEmpty());
    }

    // A file that is there but cannot be opened is never touched: the run
    // works in memory and every write says it was not saved.
    void unopenableFileIsLeftAlone_data()
    {
        QTest::addColumn<bool>("directory");
        QTest::newRow("mode 000") << false;
        QTest::newRow("a folder in its place") << true;
    }
    void unopenableFileIsLeftAlone()
    {
        QFETCH(bool, directory);
        QTemporaryDir dir;
        const QByteArray content = "{\"read_map\": \"{}\", \"api_base_url\": \"\"}";
        if (directory) {
            QVERIFY(QDir(dir.path()).mkdir("preferences.json"));
        } else {
            if (geteuid() == 0)
                QSKIP("root opens files of mode 000; the folder row covers this case here");
            QFile f(fileIn(dir));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
            f.close();
            QVERIFY(f.setPermissions(QFileDevice::Permissions()));
        }
        PreferencesStore s(fileIn(dir));
        QVERIFY(!s.unavailableReason().isEmpty());
        QVERIFY(s.keys().isEmpty());
        const auto written = s.setString("k", "v");
        QVERIFY(!written);
        QVERIFY(written.error().contains("preferences.json"));
        QCOMPARE(s.getString("k"), std::optional<QString>("v")); // in memory for this run
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"preferences.json"});
        if (!directory) {
            QFile::setPermissions(fileIn(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QCOMPARE(readAll(fileIn(dir)), content);
        }
    }

    // A data folder path that is a file: every save fails and says so; the
    // values stay in memory for the run. (Full disks and read-only folders
    // are in the reliability tests, which can mount them.)
    void folderThatIsAFile()
    {
        QTemporaryDir dir;
        {
            QFile f(dir.filePath("data"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        PreferencesStore s(dir.filePath("data/preferences.json"));
        const auto saved = s.setString("a", "1");
        QVERIFY(!saved);
        QVERIFY2(saved.error().startsWith("Cannot write preferences: cannot create the folder"),
                 qPrintable(saved.error()));
        QCOMPARE(s.getString("a"), std::optional<QString>("1"));
        QVERIFY(!s.remove("a"));
        QVERIFY(!s.clear());
    }

    // Copies left by a save that was killed between writing and renaming go
    // at the next start; a copy made after this program started is someone
    // else's save in progress and stays. Only names the save makes are
    // touched: the reader's own files beside it stay.
    void staleSaveCopiesAreRemoved()
    {
        QTemporaryDir dir;
        auto touch = [&](const QString &name, const QDateTime &when) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{");
            QVERIFY(f.flush());
            QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
        };
        const QDateTime old = PreferencesStore::processStart().addSecs(-60);
        touch(".preferences.json.pw-save-aB3xYz", old);
        touch(".preferences.json.pw-save-Q1w2E3", old);
        touch("preferences.json.backup", old);
        touch("preferences.json.old123", old);
        touch("preferences.json.aB3xYz", old);
        touch("preferences.json.corrupt-1718000000000", old);
        touch(".preferences.json.pw-save-toolongname", old);
        touch(".preferences.json.pw-save-Fresh1", QDateTime::currentDateTimeUtc().addSecs(5));
        PreferencesStore s(fileIn(dir));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{".preferences.json.pw-save-Fresh1", ".preferences.json.pw-save-toolongname",
                              "preferences.json.aB3xYz", "preferences.json.backup",
                              "preferences.json.corrupt-1718000000000", "preferences.json.old123"}));
        // A save leaves no copy of its own behind.
        QVERIFY(s.setInt("n", 1));
        QCOMPARE(QDir(dir.path()).entryList({".preferences.json.pw-save-*"}, QDir::Files | QDir::Hidden).size(), 2);
    }

    // Keys that collapse into one (written twice, or broken text that reads
    // the same): the later value counts, the earlier is kept in the file as
    // it was, and the broken keys are written back byte for byte.
    void collapsingKeysKeepTheLoser_data()
    {
        QTest::addColumn<QByteArray>("first"); // a member as the file has it
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("seen");
        QTest::newRow("duplicate key") << QByteArray(R"("a": 1)") << QByteArray(R"("a": 2)") << "a" << qint64(2);
        QTest::newRow("broken UTF-8 keys that read the same")
            << QByteArray("\"k\xff\": 1") << QByteArray("\"k\xfe\": 2") << QStringLiteral("k\uFFFD") << qint64(2);
        QTest::newRow("duplicate, later one set aside")
            << QByteArray(R"("a": 1)") << QByteArray(R"("a": [1])") << "a" << qint64(-1);
    }
    void collapsingKeysKeepTheLoser()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, key);
        QFETCH(qint64, seen);
        QTemporaryDir dir;
        {
            QFile f(fileIn(dir));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{" + first + ", \"n\": 7, " + second + "}");
        }
        for (int run = 0; run < 2; ++run) {
            PreferencesStore s(fileIn(dir));
            QCOMPARE(s.keys(), (QStringList{"n", key}));
            QCOMPARE(s.getInt(key), seen < 0 ? std::optional<qint64>() : std::optional<qint64>(seen));
            QVERIFY(s.setInt("n", 8 + run)); // a save of another key
            const QByteArray onDisk = readAll(fileIn(dir));
            QVERIFY2(onDisk.contains(first) && onDisk.contains(second), onDisk.constData());
        }
        // Its owner writing the key changes the value that counts; the loser stays.
        PreferencesStore s(fileIn(dir));
        QVERIFY(s.setInt(key, 5));
        PreferencesStore again(fileIn(dir));
        QCOMPARE(again.getInt(key), std::optional<qint64>(5));
        QVERIFY(readAll(fileIn(dir)).contains(first));
    }

    // The file is the reader's alone: created 0600 in a folder made 0700, a
    // file found wider narrowed, and a link in its place never written
    // through (its target stays as it was).
    void fileIsPrivate_data()
    {
        QTest::addColumn<QString>("found"); // "none", "0644", "link"
        QTest::newRow("new file in a new folder") << "none";
        QTest::newRow("found readable by all") << "0644";
        QTest::newRow("a link in its place") << "link";
    }
    void fileIsPrivate()
    {
        QFETCH(QString, found);
        QTemporaryDir dir;
        const QString path = dir.filePath("data/preferences.json");
        const QString target = dir.filePath("elsewhere.json");
        const QByteArray original = "{\"n\": 1}";
        if (found != u"none") {
            QVERIFY(QDir().mkpath(dir.filePath("data")));
            QFile f(found == u"link" ? target : path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(original);
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
            if (found == u"link")
                QVERIFY(QFile::link(target, path));
        }
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        PreferencesStore s(path);
        if (found == u"0644")
            QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
        QVERIFY(s.setInt("m", 2));
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
        if (found == u"none") {
            QCOMPARE(QFile::permissions(dir.filePath("data")) & others, QFile::Permissions());
            // The data folder the app makes at start is private too; one the
            // reader named that already exists keeps its rights.
            QVERIFY(pw::prepareDataDir(dir.filePath("made/here")).ok());
            QCOMPARE(QFile::permissions(dir.filePath("made/here")) & others, QFile::Permissions());
            QVERIFY(QDir().mkpath(dir.filePath("open")));
            QVERIFY(QFile::setPermissions(dir.filePath("open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                    QFile::ReadOther | QFile::ExeOther));
            QVERIFY(pw::prepareDataDir(dir.filePath("open")).ok());
            QCOMPARE(QFile::permissions(dir.filePath("open")) & QFile::ReadOther, QFile::ReadOther);
        }
        if (found == u"link") {
            QCOMPARE(readAll(target), original);
            QCOMPARE(QFile::permissions(target) & QFile::ReadOther, QFile::ReadOther);
            QCOMPARE(s.getInt("n"), std::optional<qint64>(1)); // read through the link
        }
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
