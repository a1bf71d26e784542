/*
 * Checks the handbook checker and the JSON form of a parsed section. For the checker, a small
 * valid handbook is written into a temporary directory, one of its files is replaced or deleted,
 * and the resulting problem lines are compared with the expected list, order included. The data
 * rows thereby fix both the wording of the messages and the sequence in which they come out. The
 * unmodified fixture and the assets in the source tree must both give an empty list, so a stricter
 * rule in the checker has to hold for them too.
 */
#include "content/content_tool.h"
#include "content/section_parser.h"
#include "platform/asset_bundle.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace pw;

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// The length is given explicitly: the eight signature bytes plus four filler dots make 12. The
// image check has to be content with this much, since no real picture data follows.
const QByteArray kPng("\x89PNG\r\n\x1a\n....", 12);
} // namespace

class TestContentTool : public QObject
{
    Q_OBJECT
  private:
    // QVERIFY in a helper returns from the helper alone; the test is marked as failed, but its
    // caller runs on. The file is closed when f goes out of scope, so the bytes are on disk before
    // the checker reads them.
    static void write(const QTemporaryDir &dir, const QString &rel, const QByteArray &bytes)
    {
        // A new temporary directory has neither data/ nor images/, so the parent is created first.
        // Truncate lets a data row replace a longer fixture file without leaving its tail behind.
        const QString path = dir.filePath(rel);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // A small handbook that is correct as written; each test breaks one part.
    static void writeHandbook(const QTemporaryDir &dir)
    {
        // Integers may be written as numbers or as text, so both forms appear here. Stage 2
        // declares two sections while its file holds one, and the fixture still has to pass: the
        // count is checked for its type, not against the file.
        write(dir, "data/index.json", R"({"title": "Pathwend", "stages": [
            {"id": "stage_01", "number": 1, "title": "起点", "section_count": "2"},
            {"id": "stage_02", "number": "2", "title": "同行", "section_count": 2}]})");
        // The raw literal keeps \n as two characters, which the JSON parser turns into line
        // breaks. Section 1.1 holds the verse that the lamp below quotes. "zhu" has no block
        // heading, which is allowed because its id is not a numbered one, and its table with a
        // header and a blank line does not count as empty.
        write(dir, "data/stage_01.json", R"({"sections": [
            {"id": "1.1", "title": "创造", "content": "开场\n🔦【核心视角】\n神在做工。\n💡【路上的灯】\n📖 创世记 1:31 “神看着一切所造的都甚好。”\n📊TBLSTART\n甲|乙\n1|2\n📊TBLEND"},
            {"id": "zhu", "title": "驻足", "content": "停一停。\n📊TBLSTART\n甲\n\n📊TBLEND"}]})");
        write(dir, "data/stage_02.json", R"({"sections": [
            {"id": "2.1", "title": "同行", "content": "🚶同是路人①：甲"}]})");
        write(
            dir, "data/preface.json",
            R"({"title": "前言", "content": "为什么", "sections": [{"id": "手册结构", "title": "结构", "content": "二十四程"}]})");
        // This section has no title, so a missing title is accepted; a title of the wrong type is
        // not.
        write(dir, "data/conclusion.json", R"({"title": "全书结语", "sections": [{"id": "结语", "content": "愿你"}]})");
        // A null summary passes as long as the key is there. Leaving out the key is a problem of
        // its own, see the row "stage index missing a summary".
        write(dir, "data/stages_index.json",
              R"({"stages": {"stage_01": {"theme": "起点", "title": "起点｜创造"}, "stage_02": null}})");
        // The text must occur in section 1.1 of stage_01. Changing either side alone makes the
        // fixture fail.
        write(
            dir, "data/lamps_index.json",
            R"({"lamps": [{"stage": "stage_01", "section": "1.1", "ref": "创世记 1:31", "text": "神看着一切所造的都甚好。", "interp": ""}]})");
        write(dir, "images/footprint_icon.png", kPng);
        write(dir, "images/logo_walker.png", kPng);
    }

    // Turns problems into their printed lines, so that a failed comparison shows readable text.
    static QStringList lines(const QList<HandbookProblem> &problems)
    {
        QStringList out;
        for (const HandbookProblem &p : problems)
            out << p.line();
        return out;
    }

  private Q_SLOTS:
    void parseJson()
    {
        // Text before the first block heading becomes the body, and each of the two headings opens
        // a section. The quotation marks in the last line test escaping on the way out and back.
        const ParsedSection parsed = SectionParser::_parseAll(
            S("📍 老城\n🔦【核心视角】\n视角\n⚠️ 行者须知\n须知 \"引号\""));
        const QByteArray json = parsedSectionJson(parsed);
        // Keys in the documented order, text as UTF-8 (not \u escapes).
        QVERIFY(json.indexOf("\"body\"") < json.indexOf("\"sections\""));
        // indexOf finds the first occurrence, so these checks compare the keys of the first
        // section.
        QVERIFY(json.indexOf("\"icon\"") < json.indexOf("\"title\""));
        QVERIFY(json.indexOf("\"content\"") < json.indexOf("\"color\""));
        QVERIFY(json.contains(S("核心视角").toUtf8()));
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(json, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(o.value("body").toString(), S("📍 老城"));
        const QJsonArray sections = o.value("sections").toArray();
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections.at(0).toObject().value("color").toString(), S("0xFFD4A574"));
        // The icon keeps its variation selector U+FE0F; the warning sign alone would not compare
        // equal.
        QCOMPARE(sections.at(1).toObject().value("icon").toString(), S("\u26A0\uFE0F"));
        QCOMPARE(sections.at(1).toObject().value("content").toString(), S("须知 \"引号\""));
        QCOMPARE(sections.at(1).toObject().value("color").toString(), S("0xFFB8A060"));

        // Without any input there must still be a "sections" array, so a reader need not handle a
        // missing key.
        const QJsonObject empty = QJsonDocument::fromJson(parsedSectionJson(SectionParser::_parseAll({}))).object();
        QCOMPARE(empty.value("body").toString(), QString());
        QVERIFY(empty.value("sections").isArray());
    }

    void correctHandbookPasses()
    {
        QTemporaryDir dir;
        writeHandbook(dir);
        QCOMPARE(lines(checkHandbook(AssetBundle(dir.path()))), QStringList{});
    }

    void problemsReported_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes"); // empty: remove the file
        QTest::addColumn<QStringList>("expected");
        // A missing stage file gives a single line that carries the loader's own message. No lamp
        // in the fixture points to stage_02, so no further problem follows from it.
        QTest::newRow("stage file missing") << "data/stage_02.json" << QByteArray()
                                            << QStringList{S("assets/data/stage_02.json: Unable to load asset: "
                                                             "assets/data/stage_02.json (No such file or directory)")};
        QTest::newRow("stage file is a list")
            << "data/stage_02.json" << QByteArray("[]")
            << QStringList{S("assets/data/stage_02.json: top level is a list, not an object")};
        QTest::newRow("numbered section without blocks, start without end")
            << "data/stage_02.json"
            << S(R"({"sections": [{"id": "2.1", "content": "只有文字\n📊TBLSTART\n甲|乙"}, {"id": "2.xingzhe", "content": "说明"}]})")
                   .toUtf8()
            << QStringList{S("assets/data/stage_02.json: 2.1: no blocks: none of the block headings yields a card"),
                           S("assets/data/stage_02.json: 2.1: line 2: 📊TBLSTART without a matching 📊TBLEND line (shown "
                             "as text)")};
        QTest::newRow("starts inside a table and at the end, a stray end: each on its own line")
            << "data/stage_02.json"
            << S(R"({"sections": [{"id": "2.1", "content": "🔦核心视角\n📊TBLEND\n📊TBLSTART\n甲\n\n📊TBLSTART\n📊TBLEND\n📊TBLSTART"}, {"id": "2.xingzhe", "content": "说明"}]})")
                   .toUtf8()
            << QStringList{S("assets/data/stage_02.json: 2.1: line 6: 📊TBLSTART without a matching 📊TBLEND line (shown "
                             "as text)"),
                           S("assets/data/stage_02.json: 2.1: line 8: 📊TBLSTART without a matching 📊TBLEND line (shown "
                             "as text)"),
                           S("assets/data/stage_02.json: 2.1: line 2: 📊TBLEND without a 📊TBLSTART line before it")};
        QTest::newRow("stray end, wide row, empty table, wrong types, duplicate id")
            << "data/stage_02.json"
            << S(R"({"sections": [{"id": "2.1", "title": 3, "content": "🔦核心视角\n视角\n📊TBLEND\n📊TBLSTART\n甲|乙\n1|2|3\n📊TBLEND\n📊TBLSTART\n | \n📊TBLEND"},
                                  {"id": "2.1", "content": "🌊井边叩问\n问"}]})")
                   .toUtf8()
            << QStringList{S("assets/data/stage_02.json: 2.1: \"title\" is not a text"),
                           S("assets/data/stage_02.json: 2.1: line 3: 📊TBLEND without a 📊TBLSTART line before it"),
                           S("assets/data/stage_02.json: 2.1: line 4: table row 2 has 3 cells, the header 2; the extra "
                             "cells are not shown"),
                           S("assets/data/stage_02.json: 2.1: line 8: table without rows"),
                           S("assets/data/stage_02.json: 2.1: section id appears twice")};
        // Entries are counted from 1. The second entry is a bare string, so stage_02 is no longer
        // a listed stage; its file and summary are still there and raise no problem.
        QTest::newRow("index shapes")
            << "data/index.json"
            << S(R"({"title": 1, "stages": [{"id": "stage_01", "section_count": "七", "number": 1.5}, "stage_02"]})")
                   .toUtf8()
            << QStringList{S("assets/data/index.json: \"title\" is not a text"),
                           S("assets/data/index.json: stage entry 1: \"number\" is neither a text nor an integer"),
                           S("assets/data/index.json: stage entry 1: \"section_count\" is not an integer"),
                           S("assets/data/index.json: stage entry 2: is not an object")};
        // Lamps are counted from 1 as well, and the section id goes before the lamp number where
        // there is one. Lamp 4 is a string without an id, so that part is left out.
        QTest::newRow("lamps pointing nowhere")
            << "data/lamps_index.json"
            << S(R"({"lamps": [{"stage": "stage_01", "section": "1.9", "text": "甚好"},
                               {"stage": "stage_07", "section": "7.1", "text": "甚好"},
                               {"stage": "stage_01", "section": "1.1", "text": "耶和华是我的牧者"},
                               "诗篇"]})")
                   .toUtf8()
            << QStringList{
                   S("assets/data/lamps_index.json: 1.9: lamp 1: no section \"1.9\" in assets/data/stage_01.json"),
                   S("assets/data/lamps_index.json: 7.1: lamp 2: stage \"stage_07\" has no readable stage file"),
                   S("assets/data/lamps_index.json: 1.1: lamp 3: the verse is not in the section's text"),
                   S("assets/data/lamps_index.json: lamp 4: is not an object")};
        // With the wrong container type the check stops at one line and does not also report a
        // missing summary for stage_01 and stage_02.
        QTest::newRow("stage index without a stage, stages not an object")
            << "data/stages_index.json" << QByteArray(R"({"stages": []})")
            << QStringList{S("assets/data/stages_index.json: \"stages\" is not an object")};
        QTest::newRow("stage index missing a summary")
            << "data/stages_index.json" << S(R"({"stages": {"stage_01": {"theme": 5}}})").toUtf8()
            << QStringList{S("assets/data/stages_index.json: summary \"stage_01\": \"theme\" is not a text"),
                           S("assets/data/stages_index.json: no summary for \"stage_02\"")};
        // The text is 10 bytes long, so offset 10 is its end, where the value should have begun.
        QTest::newRow("preface damaged")
            << "data/preface.json" << QByteArray("{\"title\": ")
            << QStringList{S("assets/data/preface.json: invalid JSON: unterminated object at offset 10")};
        QTest::newRow("image not a PNG") << "images/logo_walker.png" << QByteArray("GIF89a")
                                         << QStringList{S("assets/images/logo_walker.png: is not a PNG image")};
    }
    void problemsReported()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        writeHandbook(dir);
        // Empty bytes stand for deletion, so a row cannot test a file of length zero.
        if (bytes.isEmpty())
            QVERIFY(QFile::remove(dir.filePath(file)));
        else
            write(dir, file, bytes);
        QCOMPARE(lines(checkHandbook(AssetBundle(dir.path()))), expected);
    }

    // The handbook that ships with the application: every file in shape,
    // every numbered section with blocks, tables closed, lamps at home.
    void bundledHandbookPasses()
    {
        // The macro is joined to "/assets" at compile time, so this reads the source tree and not
        // an installed copy.
        const QStringList problems = lines(checkHandbook(AssetBundle(QStringLiteral(PATHWEND_SOURCE_DIR "/assets"))));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestContentTool)
#include "tst_content_tool.moc"
