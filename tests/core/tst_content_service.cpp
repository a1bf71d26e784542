#include "content/content_record.h"
#include "content/content_service.h"
#include "content/stage_ids.h"
#include "platform/app_context.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;

namespace {

// Collects the debug lines written while it is alive.
class DebugCapture
{
  public:
    DebugCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    static QStringList lines() { return s_lines; }

  private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &msg)
    {
        if (type == QtDebugMsg)
            s_lines.append(msg);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// A bundle that counts its reads and always holds the same stage file.
class CountingBundle final : public AssetBundle
{
  public:
    using AssetBundle::AssetBundle;
    Result<QByteArray> read(const QString &) const override
    {
        ++reads;
        return Result<QByteArray>::success(R"({"sections": [{"id": "3.1", "content": "第一里"}]})");
    }
    mutable int reads = 0;
};

} // namespace

class TestContentService : public QObject
{
    Q_OBJECT
  private:
    QTemporaryDir m_assets;

    void writeAsset(const QString &path, const QByteArray &bytes)
    {
        const QString full = m_assets.filePath(QString(path).remove(0, 7)); // drop "assets/"
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void removeAsset(const QString &path) { QFile::remove(m_assets.filePath(QString(path).remove(0, 7))); }

  private Q_SLOTS:
    void init()
    {
        AppContext::install(AppContext::makeLocal({}, m_assets.path()));
        ContentService::clearCaches();
    }

    void loadJsonAssetFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << QByteArray() << "assets/data/stage_09.json";
        QTest::newRow("invalid JSON") << QByteArray("{\"sections\": [") << "invalid JSON";
        QTest::newRow("list at top level") << QByteArray("[{\"id\": \"1.1\"}]") << "not an object";
        QTest::newRow("text at top level") << QByteArray("\"stage\"") << ""; // any reason
        QTest::newRow("empty file") << QByteArray(" ") << "invalid JSON";
    }
    void loadJsonAssetFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = QStringLiteral("assets/data/stage_09.json");
        removeAsset(path);
        if (!bytes.isEmpty())
            writeAsset(path, bytes);

        DebugCapture capture;
        const QVariantMap record = QCoro::waitFor(ContentService::loadJsonAsset(path));
        QVERIFY(record.isEmpty());
        const QStringList lines = capture.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("Error loading JSON: ")), qPrintable(lines.first()));
        QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
    }

    void loadJsonAssetDecodesObject()
    {
        writeAsset(QStringLiteral("assets/data/index.json"),
                   R"({"title": "手册", "stages": [{"id": "stage_01", "section_count": 7, "number": "1"}],
                       "ratio": 1.5, "none": null})");
        DebugCapture capture;
        const QVariantMap record =
            QCoro::waitFor(ContentService::loadJsonAsset(QStringLiteral("assets/data/index.json")));
        QVERIFY(capture.lines().isEmpty());
        QCOMPARE(recordText(record, "title"), QStringLiteral("手册"));
        const QVariantList stages = recordList(record, "stages");
        QCOMPARE(stages.size(), 1);
        const QVariantMap first = stages.first().toMap();
        QCOMPARE(recordInt(first, "section_count"), std::optional<qint64>(7));
        // An integer stays an integer for QML, a real stays a real.
        QCOMPARE(first.value("section_count").typeId(), int(QMetaType::LongLong));
        QCOMPARE(record.value("ratio").typeId(), int(QMetaType::Double));
        QVERIFY(!recordHas(record, "none"));
    }

    void stageFileNameRule_data()
    {
        QTest::addColumn<QString>("stageId");
        QTest::addColumn<QString>("path");
        QTest::newRow("stage_03") << "stage_03"
                                  << "assets/data/stage_03.json";
        QTest::newRow("bare 3") << "3"
                                << "assets/data/stage_03.json";
        QTest::newRow("stage_7") << "stage_7"
                                 << "assets/data/stage_07.json";
        QTest::newRow("bare 7") << "7"
                                << "assets/data/stage_07.json";
        QTest::newRow("07") << "07"
                            << "assets/data/stage_07.json";
        QTest::newRow("stage_12") << "stage_12"
                                  << "assets/data/stage_12.json";
        QTest::newRow("long number not cut") << "stage_123"
                                             << "assets/data/stage_123.json";
        QTest::newRow("positional id of fifth entry") << positionalStageId(5) << "assets/data/stage_05.json";
        QTest::newRow("every stage_ removed") << "stage_stage_4"
                                              << "assets/data/stage_04.json";
        QTest::newRow("empty id") << ""
                                  << "assets/data/stage_00.json";
    }
    void stageFileNameRule()
    {
        QFETCH(QString, stageId);
        QFETCH(QString, path);
        QCOMPARE(stageFilePath(stageId), path);
    }

    void stageFileLoadsThroughRule()
    {
        writeAsset(QStringLiteral("assets/data/stage_07.json"), R"({"sections": [{"id": "7.1"}]})");
        for (const char *id : {"stage_7", "7", "07"}) {
            const QVariantMap record = QCoro::waitFor(ContentService::loadStageFile(QString::fromLatin1(id)));
            QCOMPARE(recordList(record, "sections").size(), 1);
        }
    }

    void stageNumberAndSectionIds()
    {
        QCOMPARE(stageNumberFromDigits("stage_09"), 9);
        QCOMPARE(stageNumberFromDigits("abc"), 1);
        QCOMPARE(stageNumberFromDigits(""), 1);
        QCOMPARE(stageNumberFromDigits("s1t2"), 12);
        QCOMPARE(stageNumberFromDigits("stage_99999999999999999999999"), 1); // does not fit
        QVERIFY(isNumberedSectionId("3.2"));
        QVERIFY(isNumberedSectionId("12.10"));
        for (const char *id : {"zhu", "3.", ".2", "3.2.1", "3.xingzhe", " 3.2", "3.2\n", "３.2", ""})
            QVERIFY2(!isNumberedSectionId(QString::fromUtf8(id)), id);
    }

    void recordReadersTakeFallbackOnWrongType()
    {
        const QVariantMap r{{"title", 5},  {"list", "x"},  {"map", QVariantList{}},       {"count", "12"},
                            {"real", 3.5}, {"whole", 4.0}, {"text", QStringLiteral("文")}};
        QCOMPARE(recordText(r, "title", "默认"), QStringLiteral("默认"));
        QCOMPARE(recordText(r, "text"), QStringLiteral("文"));
        QVERIFY(recordList(r, "list").isEmpty());
        QVERIFY(recordMap(r, "map").isEmpty());
        QVERIFY(!recordInt(r, "count"));
        QCOMPARE(recordInt(r, "count", true), std::optional<qint64>(12));
        QVERIFY(!recordInt(r, "real"));
        QCOMPARE(recordInt(r, "whole"), std::optional<qint64>(4));
        QCOMPARE(displayText(QVariant(4.0)), QStringLiteral("4"));
        QCOMPARE(displayText(QVariant(true)), QStringLiteral("true"));
    }

    void prefaceFailureReachesCaller()
    {
        removeAsset(QStringLiteral("assets/data/preface.json"));
        DebugCapture capture;
        auto missing = QCoro::waitFor(ContentService::loadPreface());
        QVERIFY(!missing.ok());
        QVERIFY(!missing.error().isEmpty());
        QVERIFY(capture.lines().isEmpty());

        writeAsset(QStringLiteral("assets/data/preface.json"), "[1, 2]");
        QVERIFY(!QCoro::waitFor(ContentService::loadPreface()).ok());

        writeAsset(QStringLiteral("assets/data/preface.json"), R"({"title": "前言", "sections": []})");
        auto loaded = QCoro::waitFor(ContentService::loadPreface());
        QVERIFY(loaded.ok());
        QCOMPARE(recordText(loaded.value(), "title"), QStringLiteral("前言"));
    }

    void stagesIndexShapes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        QTest::newRow("summaries") << QByteArray(R"({"stages": {"stage_01": {"theme": "起点"}, "stage_02": null}})")
                                   << true << 2;
        QTest::newRow("no stages key") << QByteArray(R"({"other": 1})") << true << 0;
        QTest::newRow("stages null") << QByteArray(R"({"stages": null})") << true << 0;
        QTest::newRow("stages is a list") << QByteArray(R"({"stages": []})") << false << 0;
        QTest::newRow("summary is text") << QByteArray(R"({"stages": {"stage_01": "起点"}})") << false << 0;
        QTest::newRow("invalid JSON") << QByteArray("{") << false << 0;
        QTest::newRow("top level list") << QByteArray("[]") << false << 0;
    }
    void stagesIndexShapes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(int, count);
        writeAsset(QStringLiteral("assets/data/stages_index.json"), bytes);
        const auto result = QCoro::waitFor(ContentService::loadStagesIndex());
        QCOMPARE(result.ok(), ok);
        if (ok) {
            QCOMPARE(result.value().size(), count);
        } else {
            QVERIFY(!result.error().isEmpty());
        }
    }

    void stagesIndexCachedOnceLoaded()
    {
        const QString path = QStringLiteral("assets/data/stages_index.json");
        removeAsset(path);
        QVERIFY(!QCoro::waitFor(ContentService::loadStagesIndex()).ok());

        // A failed load keeps nothing: the next request reads again.
        writeAsset(path, R"({"stages": {"stage_01": {"theme": "起点"}, "stage_02": null}})");
        auto first = QCoro::waitFor(ContentService::loadStagesIndex());
        QVERIFY(first.ok());
        QCOMPARE(recordText(first.value().value("stage_01"), "theme"), QStringLiteral("起点"));
        QVERIFY(first.value().value("stage_02").isEmpty());

        // Later requests get the kept result, whatever the file now holds.
        removeAsset(path);
        auto second = QCoro::waitFor(ContentService::loadStagesIndex());
        QVERIFY(second.ok());
        QCOMPARE(second.value(), first.value());
    }

    // A file of the bundle compiled into the program is decoded once while it
    // stays among the last few read; one from a folder on disk is read each
    // time (it may change); another bundle keeps its own.
    void bundledFilesDecodedOnce()
    {
        auto bundled = std::make_shared<CountingBundle>(QStringLiteral(":/assets"));
        AppContext::current().assets = bundled;
        const QVariantMap first = QCoro::waitFor(ContentService::loadStageFile(QStringLiteral("stage_03")));
        QCOMPARE(recordList(first, "sections").size(), 1);
        QCOMPARE(QCoro::waitFor(ContentService::loadStageFile(QStringLiteral("stage_03"))), first);
        QCOMPARE(bundled->reads, 1);
        // Four other files push it out.
        for (const char *id : {"stage_04", "stage_05", "stage_06", "stage_07"})
            (void)QCoro::waitFor(ContentService::loadStageFile(QString::fromLatin1(id)));
        QCOMPARE(bundled->reads, 5);
        (void)QCoro::waitFor(ContentService::loadStageFile(QStringLiteral("stage_03")));
        QCOMPARE(bundled->reads, 6);

        auto other = std::make_shared<CountingBundle>(QStringLiteral(":/assets"));
        AppContext::current().assets = other;
        (void)QCoro::waitFor(ContentService::loadStageFile(QStringLiteral("stage_03")));
        QCOMPARE(other->reads, 1);
        ContentService::clearCaches();
        (void)QCoro::waitFor(ContentService::loadStageFile(QStringLiteral("stage_03")));
        QCOMPARE(other->reads, 2);

        auto onDisk = std::make_shared<AssetBundle>(m_assets.path());
        AppContext::current().assets = onDisk;
        const QString path = stageFilePath(QStringLiteral("stage_03"));
        writeAsset(path, R"({"sections": []})");
        QVERIFY(recordList(QCoro::waitFor(ContentService::loadStageFile(QStringLiteral("stage_03"))), "sections")
                    .isEmpty());
        writeAsset(path, R"({"sections": [{"id": "3.1"}, {"id": "3.2"}]})");
        QCOMPARE(
            recordList(QCoro::waitFor(ContentService::loadStageFile(QStringLiteral("stage_03"))), "sections").size(),
            2);
    }

    void lampsIndexShapes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        QTest::newRow("two lamps")
            << QByteArray(R"({"lamps": [{"stage": "stage_01", "section": "1.1"}, {"ref": "诗篇 23:1"}]})") << true << 2;
        QTest::newRow("empty list") << QByteArray(R"({"lamps": []})") << true << 0;
        QTest::newRow("no lamps key") << QByteArray(R"({})") << true << 0;
        QTest::newRow("lamps is an object") << QByteArray(R"({"lamps": {}})") << false << 0;
        QTest::newRow("item is text") << QByteArray(R"({"lamps": ["诗篇"]})") << false << 0;
        QTest::newRow("top level list") << QByteArray(R"([{"ref": "x"}])") << false << 0;
    }
    void lampsIndexShapes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(int, count);
        writeAsset(QStringLiteral("assets/data/lamps_index.json"), bytes);
        const auto result = QCoro::waitFor(ContentService::loadLampsIndex());
        QCOMPARE(result.ok(), ok);
        if (ok)
            QCOMPARE(result.value().size(), count);
    }

    void lampsIndexCachedOnceLoaded()
    {
        const QString path = QStringLiteral("assets/data/lamps_index.json");
        writeAsset(path, "not json");
        QVERIFY(!QCoro::waitFor(ContentService::loadLampsIndex()).ok());

        writeAsset(path, R"({"lamps": []})");
        auto first = QCoro::waitFor(ContentService::loadLampsIndex());
        QVERIFY(first.ok());
        QVERIFY(first.value().isEmpty());

        // An empty list is kept like any other.
        writeAsset(path, R"({"lamps": [{"ref": "诗篇 23:1"}]})");
        auto second = QCoro::waitFor(ContentService::loadLampsIndex());
        QVERIFY(second.ok());
        QVERIFY(second.value().isEmpty());

        ContentService::clearCaches();
        auto third = QCoro::waitFor(ContentService::loadLampsIndex());
        QCOMPARE(third.value().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestContentService)
#include "tst_content_service.moc"
