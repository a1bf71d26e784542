/*
 * Checks how ContentService and the record types read handbook JSON from good, damaged and oddly
 * shaped files. The loading tests write a small file into a temporary asset folder, load it
 * through the service and compare the record, the returned error or the debug line. Some loads
 * hide a failure behind an empty record and others hand it to the caller; the tests fix which does
 * which. They also cover what is kept between loads: the two index files once loaded, and the last
 * few decoded files of a compiled-in bundle.
 */
#include "content/content_record.h"
#include "content/handbook_records.h"
#include "content/content_service.h"
#include "content/stage_ids.h"
#include "platform/app_context.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;

namespace {

// Collects the debug lines written while it is alive.
class DebugCapture
{
  public:
    // The lines outlive the object, so those of an earlier capture are cleared before the handler
    // is put in place.
    DebugCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    // Puts the earlier handler back, also when a failed check leaves the test early.
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    static QStringList lines() { return s_lines; }

  private:
    // Stands in for the previous handler: messages of other types are neither kept nor passed on
    // while the capture is alive.
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &msg)
    {
        if (type == QtDebugMsg)
            s_lines.append(msg);
    }
    // Static because a message handler is a plain function with no object to reach. A second
    // DebugCapture would clear the lines of the first, so use one at a time.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// A bundle that counts its reads and always holds the same stage file.
class CountingBundle final : public AssetBundle
{
  public:
    using AssetBundle::AssetBundle;
    // The path is ignored and the content does not change, so a record cannot show whether it came
    // from a cache; the reads counter does.
    Result<QByteArray> read(const QString &) const override
    {
        ++reads;
        return Result<QByteArray>::success(R"({"sections": [{"id": "3.1", "content": "第一里"}]})");
    }
    // Mutable because read() is const in the base class.
    mutable int reads = 0;
};

} // namespace

class TestContentService : public QObject
{
    Q_OBJECT
  private:
    // One folder serves the whole run. Files written by one test are still there for the next, so
    // a test must write or remove the files it depends on.
    QTemporaryDir m_assets;
    std::unique_ptr<ContentService> m_content; // over each case's context

    // The bundle is rooted at the temporary folder, which takes the place of "assets/" itself. The
    // seven characters of that prefix are therefore cut: "assets/data/index.json" is written to
    // data/index.json below the folder.
    void writeAsset(const QString &path, const QByteArray &bytes)
    {
        const QString full = m_assets.filePath(QString(path).remove(0, 7)); // drop "assets/"
        QDir().mkpath(QFileInfo(full).absolutePath());
        // Closed, and so flushed to disk, when f goes out of scope on return, before the caller
        // loads the file.
        QFile f(full);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A file that does not exist is fine; the result of remove() is not looked at.
    void removeAsset(const QString &path) { QFile::remove(m_assets.filePath(QString(path).remove(0, 7))); }

  private Q_SLOTS:
    void init()
    {
        // init() runs before each data row as well. The index tests need the new service: a loaded
        // index is kept for later requests and would otherwise hide the file of the next row.
        const auto ctx = AppContext::makeLocal({}, m_assets.path());
        AppContext::install(ctx);
        m_content = std::make_unique<ContentService>(ctx);
    }

    void loadJsonAssetFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << QByteArray() << "assets/data/stage_09.json";
        QTest::newRow("invalid JSON") << QByteArray("{\"sections\": [") << "invalid JSON";
        QTest::newRow("list at top level") << QByteArray("[{\"id\": \"1.1\"}]") << "not an object";
        QTest::newRow("text at top level") << QByteArray("\"stage\"") << ""; // any reason
        // An empty byte array means "no file" in this table, so the row uses a single space to get
        // a file without any JSON in it.
        QTest::newRow("empty file") << QByteArray(" ") << "invalid JSON";
    }
    void loadJsonAssetFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = QStringLiteral("assets/data/stage_09.json");
        // Clears what an earlier row or test left, so the missing-file row really finds none.
        removeAsset(path);
        if (!bytes.isEmpty())
            writeAsset(path, bytes);

        // Starts once the file is in place, so that only lines written by the load are counted.
        DebugCapture capture;
        const QJsonObject record = QCoro::waitFor(m_content->loadJsonAsset(path));
        // The caller gets an empty object and no error; the single debug line is what tells why.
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
        const QJsonObject record = QCoro::waitFor(m_content->loadJsonAsset(QStringLiteral("assets/data/index.json")));
        // A load that succeeds writes no debug line.
        QVERIFY(capture.lines().isEmpty());
        const TableOfContents toc = TableOfContents::fromJson(record);
        QCOMPARE(toc.title.text(), QStringLiteral("手册"));
        QCOMPARE(toc.stages.size(), 1);
        const TocEntry &first = toc.stages.first();
        QCOMPARE(first.sectionCount.integer(), std::optional<qint64>(7));
        // An integer stays an integer, a real stays a real.
        QCOMPARE(first.sectionCount.shown(), QStringLiteral("7"));
        QCOMPARE(RecordField::fromJson(record.value("ratio")).shown(), QStringLiteral("1.5"));
        // 1.5 has a fraction, so integer() gives nothing instead of rounding.
        QVERIFY(!RecordField::fromJson(record.value("ratio")).integer());
        QVERIFY(!RecordField::fromJson(record.value("none")).isSet());
        // The typed load reads the same file.
        QCOMPARE(QCoro::waitFor(m_content->loadTableOfContents()), toc);
    }

    void stageFileNameRule_data()
    {
        // stageFilePath() takes "stage_" out and pads the rest with zeros to at least two
        // characters: "7" becomes "07" and "123" stays. An empty id is no error and ends as "00".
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
        // Taking out just the first "stage_" would leave "stage_4" in the file name.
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
        // Three spellings of one stage must lead to the one file written above.
        for (const char *id : {"stage_7", "7", "07"}) {
            const StageFile record = QCoro::waitFor(m_content->loadStageFile(QString::fromLatin1(id)));
            QCOMPARE(record.sections.size(), 1);
        }
    }

    void stageNumberAndSectionIds()
    {
        QCOMPARE(stageNumberFromDigits("stage_09"), 9);
        QCOMPARE(stageNumberFromDigits("abc"), 1);
        QCOMPARE(stageNumberFromDigits(""), 1);
        // Digits are joined across the characters between them: 1 and 2 give 12, not 1.
        QCOMPARE(stageNumberFromDigits("s1t2"), 12);
        QCOMPARE(stageNumberFromDigits("stage_99999999999999999999999"), 1); // does not fit
        QVERIFY(isNumberedSectionId("3.2"));
        QVERIFY(isNumberedSectionId("12.10"));
        // The rule is digits, one dot, digits, and nothing around them. Two samples matter if it
        // is written as a regular expression: a plain $ also matches before a final line break,
        // and a Unicode-aware digit class would accept the full-width ３.
        for (const char *id : {"zhu", "3.", ".2", "3.2.1", "3.xingzhe", " 3.2", "3.2\n", "３.2", ""})
            QVERIFY2(!isNumberedSectionId(QString::fromUtf8(id)), id);
    }

    void recordReadersTakeFallbackOnWrongType()
    {
        // Several values are of the wrong type for the reader that asks for them below: a number
        // as title, text as list, a list as map.
        const QVariantMap r{{"title", 5},  {"list", "x"},  {"map", QVariantList{}},       {"count", "12"},
                            {"real", 3.5}, {"whole", 4.0}, {"text", QStringLiteral("文")}};
        QCOMPARE(recordText(r, "title", "默认"), QStringLiteral("默认"));
        QCOMPARE(recordText(r, "text"), QStringLiteral("文"));
        QVERIFY(recordList(r, "list").isEmpty());
        QVERIFY(recordMap(r, "map").isEmpty());
        QVERIFY(!recordInt(r, "count"));
        // The flag lets text be read as a number; without it "12" gives nothing.
        QCOMPARE(recordInt(r, "count", true), std::optional<qint64>(12));
        QVERIFY(!recordInt(r, "real"));
        // 4.0 has no fraction and passes as 4, while 3.5 is refused rather than cut to 3.
        QCOMPARE(recordInt(r, "whole"), std::optional<qint64>(4));
        QCOMPARE(displayText(QVariant(4.0)), QStringLiteral("4"));
        QCOMPARE(displayText(QVariant(true)), QStringLiteral("true"));
    }

    // Each reader of a record field on each shape a file may hold.
    void recordFieldReadsEachShape_data()
    {
        // The column holds QJsonValue, not JSON text, so that Undefined, which a missing key
        // yields, can be tried beside null.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("text");     // fallback "-"
        QTest::addColumn<QString>("shown");    // fallback "-"
        QTest::addColumn<QVariant>("integer"); // with text accepted; invalid: none
        // True for a missing or null value too: requiredText() refuses only a value that is there
        // but is not text.
        QTest::addColumn<bool>("requiredOk");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false << "-"
                                 << "-" << QVariant() << true;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << "-"
                              << "-" << QVariant() << true;
        QTest::newRow("text") << QJsonValue("文") << true << "文"
                              << "文" << QVariant() << true;
        QTest::newRow("empty text") << QJsonValue("") << true << ""
                                    << "" << QVariant() << true;
        // text() keeps the spaces, while integer(true) reads 12 in spite of them.
        QTest::newRow("text of digits") << QJsonValue(" 12 ") << true << " 12 "
                                        << " 12 " << QVariant(12) << true;
        QTest::newRow("integer") << QJsonValue(7) << true << "-"
                                 << "7" << QVariant(7) << false;
        QTest::newRow("whole real") << QJsonValue(4.0) << true << "-"
                                    << "4" << QVariant(4) << false;
        QTest::newRow("real") << QJsonValue(3.5) << true << "-"
                              << "3.5" << QVariant() << false;
        QTest::newRow("true") << QJsonValue(true) << true << "-"
                              << "true" << QVariant() << false;
        // Lists and objects are shown as compact JSON, whereas text() gives its fallback for them.
        QTest::newRow("list") << QJsonValue(QJsonArray{1, "a"}) << true << "-"
                              << "[1,\"a\"]" << QVariant() << false;
        QTest::newRow("object") << QJsonValue(QJsonObject{{"k", 1}}) << true << "-"
                                << "{\"k\":1}" << QVariant() << false;
    }
    void recordFieldReadsEachShape()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, set);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QVariant, integer);
        QFETCH(bool, requiredOk);
        const RecordField field = RecordField::fromJson(value);
        QCOMPARE(field.isSet(), set);
        QCOMPARE(field.text(QStringLiteral("-")), text);
        QCOMPARE(field.shown(QStringLiteral("-")), shown);
        // Asks with text accepted. The two checks below ask again without the flag: a number reads
        // the same, but text, even of digits, gives nothing.
        QCOMPARE(field.integer(true), integer.isValid() ? std::optional<qint64>(integer.toLongLong()) : std::nullopt);
        if (integer.isValid() && !field.isText())
            QCOMPARE(field.integer(), std::optional<qint64>(integer.toLongLong()));
        if (field.isText())
            QVERIFY(!field.integer());
        // The name passed in turns up in the error message, so a failure tells which field was
        // wrong.
        const Result<QString> required = field.requiredText(QStringLiteral("ref"));
        QCOMPARE(required.ok(), requiredOk);
        if (requiredOk)
            QCOMPARE(required.value(), field.text());
        else
            QCOMPARE(required.error(), QStringLiteral("\"ref\" is not text"));
    }

    // Records tolerate entries of any shape: each keeps its place with no fields.
    void recordsOfOtherShapesKeepTheirPlace()
    {
        // The entries are an object with an id, a text, a null and a number. The title is a
        // number, so reading it as text gives the fallback.
        const auto json = QJsonDocument::fromJson(R"({"stages": [{"id": "stage_02"}, "x", null, 3],
                                                      "title": 7})")
                              .object();
        const TableOfContents toc = TableOfContents::fromJson(json);
        QCOMPARE(toc.title.text(QStringLiteral("Pathwend")), QStringLiteral("Pathwend"));
        QCOMPARE(toc.stages.size(), 4);
        QCOMPARE(toc.stages.at(1), TocEntry{});
        // stageId() takes an index from 0 and positionalStageId() a position from 1, so index 3
        // goes with position 4.
        QCOMPARE(toc.stages.at(3).stageId(3), positionalStageId(4));
        QCOMPARE(toc.entry(QStringLiteral("stage_02")), std::optional<TocEntry>(toc.stages.at(0)));
        // The null entry has no id and is found by its position, the third.
        QCOMPARE(toc.entry(positionalStageId(3)), std::optional<TocEntry>(TocEntry{}));
        // The first entry has an id of its own, so its position does not find it.
        QVERIFY(!toc.entry(positionalStageId(1)));
        // A "sections" value that is no list gives an empty list, while a real list with a wrong
        // element, as in the next check, keeps a blank record for it.
        QVERIFY(StageFile::fromJson(QJsonObject{{"sections", "none"}}).sections.isEmpty());
        QCOMPARE(BookEnd::fromJson(QJsonObject{{"sections", QJsonArray{1}}}).sections,
                 QList<BookEndSection>{BookEndSection{}});
    }

    void prefaceFailureReachesCaller()
    {
        removeAsset(QStringLiteral("assets/data/preface.json"));
        DebugCapture capture;
        // Unlike loadJsonAsset(), this load returns the error to the caller and writes no debug
        // line.
        auto missing = QCoro::waitFor(m_content->loadPreface());
        QVERIFY(!missing.ok());
        QVERIFY(!missing.error().isEmpty());
        QVERIFY(capture.lines().isEmpty());

        writeAsset(QStringLiteral("assets/data/preface.json"), "[1, 2]");
        QVERIFY(!QCoro::waitFor(m_content->loadPreface()).ok());

        writeAsset(QStringLiteral("assets/data/preface.json"), R"({"title": "前言", "sections": []})");
        // The same service has failed twice by now; the good file must load all the same, so a
        // failure must not be kept.
        auto loaded = QCoro::waitFor(m_content->loadPreface());
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.value().title.text(), QStringLiteral("前言"));
    }

    void stagesIndexShapes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        // A null summary keeps its key and has blank fields, so it is counted and the result has
        // two entries.
        QTest::newRow("summaries") << QByteArray(R"({"stages": {"stage_01": {"theme": "起点"}, "stage_02": null}})")
                                   << true << 2;
        // A missing or null "stages" means an empty index. Any other type than an object is an
        // error, and one summary of the wrong type fails the whole load.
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
        const auto result = QCoro::waitFor(m_content->loadStagesIndex());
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
        QVERIFY(!QCoro::waitFor(m_content->loadStagesIndex()).ok());

        // A failed load keeps nothing: the next request reads again.
        writeAsset(path, R"({"stages": {"stage_01": {"theme": "起点"}, "stage_02": null}})");
        auto first = QCoro::waitFor(m_content->loadStagesIndex());
        QVERIFY(first.ok());
        QCOMPARE(first.value().value("stage_01").theme.text(), QStringLiteral("起点"));
        QCOMPARE(first.value().value("stage_02"), StageSummary{});

        // Later requests get the kept result, whatever the file now holds.
        removeAsset(path);
        auto second = QCoro::waitFor(m_content->loadStagesIndex());
        QVERIFY(second.ok());
        QCOMPARE(second.value(), first.value());
    }

    // A file of the bundle compiled into the program is decoded once while it
    // stays among the last few read; one from a folder on disk is read each
    // time (it may change); another bundle keeps its own.
    void bundledFilesDecodedOnce()
    {
        // A root that begins with ":/" is a Qt resource path, so the service treats this bundle as
        // compiled in, though its content comes from read() above.
        auto bundled = std::make_shared<CountingBundle>(QStringLiteral(":/assets"));
        // init() installed the same context that m_content works over, so replacing its assets
        // changes where the service reads next.
        AppContext::current().assets = bundled;
        const StageFile first = QCoro::waitFor(m_content->loadStageFile(QStringLiteral("stage_03")));
        QCOMPARE(first.sections.size(), 1);
        QCOMPARE(QCoro::waitFor(m_content->loadStageFile(QStringLiteral("stage_03"))), first);
        QCOMPARE(bundled->reads, 1);
        // Four other files push it out.
        for (const char *id : {"stage_04", "stage_05", "stage_06", "stage_07"})
            (void)QCoro::waitFor(m_content->loadStageFile(QString::fromLatin1(id)));
        // One read for stage_03 and one for each of the four others.
        QCOMPARE(bundled->reads, 5);
        (void)QCoro::waitFor(m_content->loadStageFile(QStringLiteral("stage_03")));
        // The sixth read shows that stage_03 was dropped, so no more than four decoded files are
        // kept.
        QCOMPARE(bundled->reads, 6);

        // Has the same root as the first bundle. A cache that went by path alone would answer from
        // the old bundle and leave this counter at 0.
        auto other = std::make_shared<CountingBundle>(QStringLiteral(":/assets"));
        AppContext::current().assets = other;
        (void)QCoro::waitFor(m_content->loadStageFile(QStringLiteral("stage_03")));
        QCOMPARE(other->reads, 1);
        // stage_03 is still among the kept files at this point, so the second read is due to
        // clearCaches().
        m_content->clearCaches();
        (void)QCoro::waitFor(m_content->loadStageFile(QStringLiteral("stage_03")));
        QCOMPARE(other->reads, 2);

        // The plain base class over a folder on disk; its path has no ":/" in front, so decoded
        // files must not be kept.
        auto onDisk = std::make_shared<AssetBundle>(m_assets.path());
        AppContext::current().assets = onDisk;
        const QString path = stageFilePath(QStringLiteral("stage_03"));
        writeAsset(path, R"({"sections": []})");
        QVERIFY(QCoro::waitFor(m_content->loadStageFile(QStringLiteral("stage_03"))).sections.isEmpty());
        writeAsset(path, R"({"sections": [{"id": "3.1"}, {"id": "3.2"}]})");
        // Two sections instead of none show that the file was read again without a call to
        // clearCaches().
        QCOMPARE(QCoro::waitFor(m_content->loadStageFile(QStringLiteral("stage_03"))).sections.size(), 2);
    }

    void lampsIndexShapes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        // The second lamp has nothing but a "ref": missing fields are allowed, but a field of
        // another type fails the whole load.
        QTest::newRow("two lamps")
            << QByteArray(R"({"lamps": [{"stage": "stage_01", "section": "1.1"}, {"ref": "诗篇 23:1"}]})") << true << 2;
        QTest::newRow("empty list") << QByteArray(R"({"lamps": []})") << true << 0;
        // As with "stages" in the other index, a missing list counts as an empty one.
        QTest::newRow("no lamps key") << QByteArray(R"({})") << true << 0;
        QTest::newRow("lamps is an object") << QByteArray(R"({"lamps": {}})") << false << 0;
        // A stage entry of the wrong shape stays in the table of contents as a blank record; here
        // a wrong item makes the load fail.
        QTest::newRow("item is text") << QByteArray(R"({"lamps": ["诗篇"]})") << false << 0;
        QTest::newRow("lamp field of another type") << QByteArray(R"({"lamps": [{"ref": 23}]})") << false << 0;
        QTest::newRow("top level list") << QByteArray(R"([{"ref": "x"}])") << false << 0;
    }
    void lampsIndexShapes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(int, count);
        writeAsset(QStringLiteral("assets/data/lamps_index.json"), bytes);
        const auto result = QCoro::waitFor(m_content->loadLampsIndex());
        QCOMPARE(result.ok(), ok);
        // A failed load has no list to count, so the size is compared on success only.
        if (ok)
            QCOMPARE(result.value().size(), count);
    }

    void lampsIndexCachedOnceLoaded()
    {
        const QString path = QStringLiteral("assets/data/lamps_index.json");
        // This failure must not be kept, or the valid file written next would go unread.
        writeAsset(path, "not json");
        QVERIFY(!QCoro::waitFor(m_content->loadLampsIndex()).ok());

        writeAsset(path, R"({"lamps": []})");
        auto first = QCoro::waitFor(m_content->loadLampsIndex());
        QVERIFY(first.ok());
        QVERIFY(first.value().isEmpty());

        // An empty list is kept like any other.
        writeAsset(path, R"({"lamps": [{"ref": "诗篇 23:1"}]})");
        // The file now holds one lamp. A cache that took an empty list to mean "not loaded yet"
        // would read it again and return that lamp.
        auto second = QCoro::waitFor(m_content->loadLampsIndex());
        QVERIFY(second.ok());
        QVERIFY(second.value().isEmpty());

        // The file is not touched again, so the one lamp found next shows that the kept empty list
        // was dropped.
        m_content->clearCaches();
        auto third = QCoro::waitFor(m_content->loadLampsIndex());
        QCOMPARE(third.value().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestContentService)
#include "tst_content_service.moc"
