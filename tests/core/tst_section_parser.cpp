/*
 * Checks how a section's raw text is split into a body, a lead and marked blocks. The first marker
 * of each kind opens that kind's block, which runs to the next kind's marker; blocks keep reading
 * order, and rank settles only a tie at one position. Lines before the first marker go to the body
 * if they look like meta lines, otherwise into the lead, which is put before the 🔦 content. The 👣
 * and 🚶 blocks are split further into testimonies, which are sorted by mark and rewritten in one
 * form. Each test passes its text in directly.
 */
#include "content/section_parser.h"

#include <QTest>

using pw::BlockKind;
using pw::ParsedSection;
using pw::SectionParser;

namespace {
const QString kWarn = QStringLiteral(u"\u26A0\uFE0F"); // ⚠ with the variation selector
}

class TestSectionParser : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void kindTable()
    {
        const QList<BlockKind> &kinds = SectionParser::blockKinds();
        QCOMPARE(kinds.size(), 7);
        const QStringList icons{"🔦", "💡", "🚶", "👣", "🌊", "🗺", kWarn};
        const QStringList titles{"核心视角", "路上的灯",     "同是路人", "过来人的脚印",
                                 "井边叩问", "今日当行的路", "行者须知"};
        const QList<quint32> colors{0xFFD4A574, 0xFF7AAD6A, 0xFF6A8FC8, 0xFFC87070, 0xFF9A7DC8, 0xFF5AADAD, 0xFFB8A060};
        // In rank order, like the lists above. A marker added to or taken from the table must
        // change the count here; the last, 17, is for the walker's notes.
        const QList<int> markerCounts{5, 6, 5, 7, 5, 5, 17};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(kinds.at(i).rank, i);
            QCOMPARE(kinds.at(i).icon, icons.at(i));
            QCOMPARE(kinds.at(i).title, titles.at(i));
            QCOMPARE(kinds.at(i).color, colors.at(i));
            QCOMPARE(kinds.at(i).markers.size(), markerCounts.at(i));
        }
        // Exact code points: the map carries no variation selector.
        QCOMPARE(kinds.at(5).icon.size(), 2);
        QVERIFY(kinds.at(6).markers.contains(QStringLiteral(u"\u26A0【行者须知")));
        // Each spacing, such as two spaces before the bracket, is a marker entry of its own.
        QVERIFY(kinds.at(6).markers.contains(kWarn + QStringLiteral(u"  【行者须知")));
        QVERIFY(kinds.at(1).markers.contains(QStringLiteral(u"💡  【路上的灯】")));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("icons");
        QTest::addColumn<QStringList>("contents");

        QTest::newRow("empty") << ""
                               << "" << QStringList{} << QStringList{};
        // 📍 老城 and （共读） would be meta lines, yet the body stays empty: without a marker nothing is
        // extracted at all.
        QTest::newRow("no marker, any length") << QString::fromUtf8("第一程的开场。\n📍 老城\n（共读）\n").repeated(200)
                                               << "" << QStringList{} << QStringList{};
        QTest::newRow("marker at the very start: no body, no lead")
            << QString::fromUtf8("🔦【核心视角】\n神在创造。\n💡 路上的灯\n📖 创世记 1:1") << "" << QStringList{"🔦", "💡"}
            << QStringList{"神在创造。", "📖 创世记 1:1"};
        // Lead lines and the block's content are joined by blank lines, body lines by a single
        // break.
        QTest::newRow("meta lines and lead; 第3程 · 第2里 has no 里 · and is lead")
            << QString::fromUtf8("第3程 · 第2里\n（小组共读）\n📍 老城\n一段开场白\n🔦【核心视角】\n正文")
            << QString::fromUtf8("（小组共读）\n📍 老城") << QStringList{"🔦"}
            << QStringList{"第3程 · 第2里\n\n一段开场白\n\n正文"};
        QTest::newRow("里 · makes a meta line; blank lines dropped; lines trimmed")
            << QString::fromUtf8("  第3程 · 第2里 · 周四清晨 \n\n　开场一\u00A0\n\n开场二\n🔦 核心视角\n正文")
            << QString::fromUtf8("第3程 · 第2里 · 周四清晨") << QStringList{"🔦"}
            << QStringList{"开场一\n\n开场二\n\n正文"};
        // 他说（笑） has its bracket in mid-line, so it is lead; with no 🔦 block to hold it, it is
        // missing from the result.
        QTest::newRow("（ only at the start marks meta")
            << QString::fromUtf8("他说（笑）\n（约九十分钟）\n💡路上的灯\n灯") << QString::fromUtf8("（约九十分钟）")
            << QStringList{"💡"} << QStringList{"灯"};
        QTest::newRow("without a 🔦 block the lead appears nowhere")
            << QString::fromUtf8("开场白\n💡【路上的灯】\n灯\n🌊井边叩问\n问") << "" << QStringList{"💡", "🌊"}
            << QStringList{"灯", "问"};
        // Whether a block is empty is decided by its own content, so a lead alone does not keep
        // the 🔦 block.
        QTest::newRow("🔦 heading with nothing under it drops the lead too")
            << QString::fromUtf8("开场白\n🔦【核心视角】\n💡【路上的灯】\n灯") << "" << QStringList{"💡"}
            << QStringList{"灯"};
        QTest::newRow("heading line dropped whole, words after the colon included")
            << QString::fromUtf8("核心视角：持守本分\n正文") << "" << QStringList{"🔦"} << QStringList{"正文"};
        // 前言 stands before the marker and becomes lead; 同一行 stands after it on the heading line
        // and is dropped.
        QTest::newRow("heading in mid-line: text before is lead, rest of line dropped")
            << QString::fromUtf8("前言🔦【核心视角】同一行\n第二行") << "" << QStringList{"🔦"}
            << QStringList{"前言\n\n第二行"};
        QTest::newRow("heading followed directly by the next: no block")
            << QString::fromUtf8("🗺 今日当行的路\n🌊 井边叩问\n问一") << "" << QStringList{"🌊"}
            << QStringList{"问一"};
        // 🌊 runs only up to 🗺 on the same line, so it has no content and gives no block.
        QTest::newRow("two headings on one line") << QString::fromUtf8("🌊井边叩问🗺今日当行的路\n行")
                                                  << "" << QStringList{"🗺"} << QStringList{"行"};
        QTest::newRow("only a heading line")
            << QString::fromUtf8("⚠️ 行者须知") << "" << QStringList{} << QStringList{};
        QTest::newRow("blocks in reading order, not rank order")
            << QString::fromUtf8("🌊井边叩问\n问\n💡路上的灯\n灯\n🔦核心视角\n视") << "" << QStringList{"🌊", "💡", "🔦"}
            << QStringList{"问", "灯", "视"};
        // Only the first marker of a kind opens a block, so the second heading line stays in the
        // content as written.
        QTest::newRow("second heading of a kind is ordinary text")
            << QString::fromUtf8("💡【路上的灯】\n甲\n💡【路上的灯】\n乙") << "" << QStringList{"💡"}
            << QStringList{"甲\n💡【路上的灯】\n乙"};
        QTest::newRow("earliest marker of a kind wins, whichever form")
            << QString::fromUtf8("【路上的灯】\n甲\n💡 路上的灯\n乙") << "" << QStringList{"💡"}
            << QStringList{"甲\n💡 路上的灯\n乙"};
        QTest::newRow("季度复盘模板 begins a lamp block")
            << QString::fromUtf8("季度复盘模板（试用）\n每季一次") << "" << QStringList{"💡"} << QStringList{"每季一次"};
        // 注意事项 comes first and opens the block; the proper title further down is then a later
        // marker of the same kind and remains text.
        QTest::newRow("walker's notes begin at a sub-heading standing first")
            << QString::fromUtf8(
                   "🗺 今日当行的路\n行\n⚠️ 注意事项\n小心\n⚠️【行者须知】\n须知")
            << "" << QStringList{"🗺", kWarn} << QStringList{"行", "小心\n⚠️【行者须知】\n须知"};
        QTest::newRow("bare ⚠ form") << QString::fromUtf8("⚠行者须知\n须知") << "" << QStringList{kWarn}
                                     << QStringList{"须知"};
        // With U+FE0F missing no marker matches, and then the line below gives neither a block nor
        // a body.
        QTest::newRow("⚠️ 注意事项 needs the variation selector")
            << QString::fromUtf8("\u26A0 注意事项\n不算标题") << "" << QStringList{} << QStringList{};
        QTest::newRow("🗺 followed by U+FE0F matches no marker")
            << QString::fromUtf8("🗺\uFE0F今日当行的路\n走") << "" << QStringList{} << QStringList{};
        // The marker here has a closing bracket only. 须知开场 is lead and, without a 🔦 block, appears
        // nowhere.
        QTest::newRow("closing-bracket form of the walker's notes")
            << QString::fromUtf8("须知开场\n行者须知】\n须知正文") << "" << QStringList{kWarn}
            << QStringList{"须知正文"};

        // Numbered testimonies.
        QTest::newRow("👣 testimonies sorted by mark")
            << QString::fromUtf8("👣👣过来人②：乙\n👣👣过来人①：甲") << "" << QStringList{"👣"}
            << QStringList{"👣👣 过来人①：甲\n👣👣 过来人②：乙"};
        QTest::newRow("👣 heading line dropped, unmarked first")
            << QString::fromUtf8("👣 【过来人的脚印】\n👣👣过来人②：乙\n👣过来人：无号\n👣👣过来人①：甲") << ""
            << QStringList{"👣"} << QStringList{"👣👣 过来人：无号\n👣👣 过来人①：甲\n👣👣 过来人②：乙"};
        // In a 👣 block the first line is dropped when it is a heading. Here it is a testimony, so
        // it is kept and rewritten with two footprints and a space.
        QTest::newRow("👣过来人 as first line stays: it is the first testimony")
            << QString::fromUtf8("👣过来人①：甲") << "" << QStringList{"👣"} << QStringList{"👣👣 过来人①：甲"};
        // The rewritten form has a space after the footprints, which the input form must not have.
        // So this output looks like two testimonies but is one: ① with the line of 乙 inside it.
        QTest::newRow("space after footprints is not a marker: stays in the testimony before")
            << QString::fromUtf8("👣 【过来人的脚印】\n👣👣过来人①：甲\n👣👣 过来人②：乙") << "" << QStringList{"👣"}
            << QStringList{"👣👣 过来人①：甲\n👣👣 过来人②：乙"};
        QTest::newRow("text before the first marker is dropped")
            << QString::fromUtf8("👣 【过来人的脚印】\n👣👣 过来人：引言\n👣👣过来人①：甲") << "" << QStringList{"👣"}
            << QStringList{"👣👣 过来人①：甲"};
        // Testimonies are filed by their mark, so a repeated mark replaces the earlier text.
        QTest::newRow("duplicate ① keeps the later") << QString::fromUtf8("👣👣过来人①：甲\n👣👣过来人①：乙") << ""
                                                     << QStringList{"👣"} << QStringList{"👣👣 过来人①：乙"};
        // ⑩ is still a mark, as the next row shows. The ⑪ line is not rewritten and stays inside
        // ①, without the space.
        QTest::newRow("⑪ is no mark and stays in the testimony before")
            << QString::fromUtf8("👣👣过来人①：甲\n👣👣过来人⑪：丙") << "" << QStringList{"👣"}
            << QStringList{"👣👣 过来人①：甲\n👣👣过来人⑪：丙"};
        // The colon, the middle dot and the white space around them are skipped, line breaks
        // included, and one full-width colon is written back.
        QTest::newRow("separators: colon, full-width colon, middle dot, white space and breaks")
            << QString::fromUtf8("👣👣过来人③ :  丙\n👣过来人①\u3000·甲\n👣👣过来人②\n：乙\n👣👣过来人⑩：癸") << ""
            << QStringList{"👣"} << QStringList{"👣👣 过来人①：甲\n👣👣 过来人②：乙\n👣👣 过来人③：丙\n👣👣 过来人⑩：癸"};
        QTest::newRow("empty testimony skipped") << QString::fromUtf8("👣👣过来人①：\n👣👣过来人②：乙") << ""
                                                 << QStringList{"👣"} << QStringList{"👣👣 过来人②：乙"};
        // With no testimony found the block keeps its raw content instead of becoming empty.
        QTest::newRow("nothing filed leaves the text as written")
            << QString::fromUtf8("👣 【过来人的脚印】\n老何说：“机器没被退过一次。”") << "" << QStringList{"👣"}
            << QStringList{"老何说：“机器没被退过一次。”"};
        QTest::newRow("🚶 heading dropped, testimony rewritten") << QString::fromUtf8("🚶 同是路人\n🚶同是路人：丙") << ""
                                                                << QStringList{"🚶"} << QStringList{"🚶🚶 同是路人：丙"};
        QTest::newRow("🚶 unmarked first then marks in order")
            << QString::fromUtf8("🚶🚶同是路人②：乙\n🚶同是路人：甲\n🚶🚶同是路人①：丙") << "" << QStringList{"🚶"}
            << QStringList{"🚶🚶 同是路人：甲\n🚶🚶 同是路人①：丙\n🚶🚶 同是路人②：乙"};
        QTest::newRow("testimony spanning lines keeps its lines")
            << QString::fromUtf8("🚶【同是路人】\n🚶🚶同是路人①：第一行\n第二行") << "" << QStringList{"🚶"}
            << QStringList{"🚶🚶 同是路人①：第一行\n第二行"};
        // The 👣 marker ends the 🌊 block straight after its heading, so 🌊 is empty and drops out.
        QTest::newRow("a testimony line inside another block begins the 👣 block")
            << QString::fromUtf8("🌊井边叩问\n👣👣过来人②：乙") << "" << QStringList{"👣"} << QStringList{"👣👣 过来人②：乙"};

        // Line endings and invisible characters.
        QTest::newRow("CRLF text")
            << QString::fromUtf8(
                   "第1程 · 第1里 · "
                   "周四\r\n开场\r\n🔦【核心视角】\r\n正文一\r\n正文二\r\n👣👣过来人②：乙\r\n👣👣过来人①：甲\r\n")
            << QString::fromUtf8("第1程 · 第1里 · 周四") << QStringList{"🔦", "👣"}
            << QStringList{"开场\n\n正文一\r\n正文二", "👣👣 过来人①：甲\n👣👣 过来人②：乙"};
        // U+FEFF is trimmed like white space, both at the start of the lead and at the end of the
        // block.
        QTest::newRow("U+FEFF, U+3000 and U+00A0 at the ends")
            << QString::fromUtf8("\uFEFF\u3000开场白\u00A0\n🔦【核心视角】\n正文\uFEFF") << "" << QStringList{"🔦"}
            << QStringList{"开场白\n\n正文"};
        QTest::newRow("U+FEFF between mark and colon") << QString::fromUtf8("👣👣过来人①\uFEFF：甲\uFEFF") << ""
                                                       << QStringList{"👣"} << QStringList{"👣👣 过来人①：甲"};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, body);
        QFETCH(QStringList, icons);
        QFETCH(QStringList, contents);
        const ParsedSection parsed = SectionParser::_parseAll(text);
        QCOMPARE(parsed.body, body);
        QStringList gotIcons, gotContents;
        for (const auto &b : parsed.sections) {
            gotIcons << b.icon;
            gotContents << b.content;
            QVERIFY(!b.content.isEmpty());
        }
        QCOMPARE(gotIcons, icons);
        QCOMPARE(gotContents, contents);
        // Same text, same result.
        QCOMPARE(SectionParser::_parseAll(text), parsed);
    }

    void blockCarriesKind()
    {
        // This heading is another marker of the walker's notes; the title in the result comes from
        // the kind, not from the heading that was found.
        const ParsedSection p =
            SectionParser::_parseAll(QString::fromUtf8("⚠️ 领路人实用指引\n先听后说"));
        QCOMPARE(p.sections.size(), 1);
        QCOMPARE(p.sections.first().title, QStringLiteral(u"行者须知"));
        QCOMPARE(p.sections.first().color, 0xFFB8A060u);
        const QVariantMap m = p.toVariantMap();
        const QVariantMap block = m.value("sections").toList().first().toMap();
        QCOMPARE(block.value("icon").toString(), kWarn);
        // The colour has its top bit set and does not fit a signed int, so it is read back as
        // unsigned.
        QCOMPARE(block.value("color").toUInt(), 0xFFB8A060u);
    }

    // No two kinds of the fixed table share a marker prefix, so a tie needs a
    // table of its own: the lower rank comes first and yields nothing.
    void rankTieAtOnePosition()
    {
        // Both markers match at position 0 of 【标记】. 甲 has the lower rank and goes first, but its
        // block ends where that of 乙 begins, at 0 as well, so it is empty and dropped; 乙 keeps 正文.
        const QList<BlockKind> kinds{
            {QString::fromUtf8("甲"), QString::fromUtf8("甲类"), {QString::fromUtf8("【标记")}, 0xFF000001, 0},
            {QString::fromUtf8("乙"), QString::fromUtf8("乙类"), {QString::fromUtf8("【标记】")}, 0xFF000002, 1},
        };
        const ParsedSection p = SectionParser::_parseAll(QString::fromUtf8("【标记】\n正文"), kinds);
        QCOMPARE(p.sections.size(), 1);
        QCOMPARE(p.sections.first().icon, QString::fromUtf8("乙"));
        QCOMPARE(p.sections.first().content, QString::fromUtf8("正文"));

        // The table order is not what decides: rank is.
        const QList<BlockKind> reversed{kinds.at(1), kinds.at(0)};
        QCOMPARE(SectionParser::_parseAll(QString::fromUtf8("【标记】\n正文"), reversed), p);
    }

    void trimmedRemovesUnicodeSpace()
    {
        // U+FEFF is not a space to QChar::isSpace(), so QString::trimmed() would leave it standing
        // at the front.
        QCOMPARE(SectionParser::trimmed(u"\uFEFF\u3000\u00A0 \t\r\n文\u2028\u202F\u205F"), QString::fromUtf8("文"));
        QCOMPARE(SectionParser::trimmed(u"\u200B文"),
                 QString::fromUtf8("\u200B文")); // zero-width space is not white space
    }
};

QTEST_GUILESS_MAIN(TestSectionParser)
#include "tst_section_parser.moc"
