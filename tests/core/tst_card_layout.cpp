/*
 * Pins down how CardLayout turns handbook text into display data: blocks become cards, card
 * content is split into text, table and lamp pieces, and text is cut into Hebrew, Greek and other
 * runs with fonts and HTML. The table-driven tests feed short samples to one function and compare
 * the results; describe() flattens pieces into strings so that kind, gap and content fit into a
 * single list. The functions are called without a context or fixture, so the tests do not depend
 * on their order.
 */
#include "content/card_layout.h"

#include <QTest>

using namespace pw;

namespace {
// A short name for the many non-ASCII literals below.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

using Rows = QList<QStringList>;

// Writes a piece as kind, gap above and content. A table of {甲, 乙} and {1, 2} with gap 12 becomes
// "table@12:甲|乙/1|2". An empty cell leaves nothing beside its bar, so a leading bar means an empty
// first cell. A lamps piece shows only how many lamps it holds.
QString describe(const CardPiece &p)
{
    switch (p.kind) {
    case CardPiece::Kind::Text:
        // The text is appended after arg() has run, so a "%1" inside it stays as it is.
        return QStringLiteral("text@%1:").arg(p.gapAbove) + p.text.text;
    case CardPiece::Kind::Table: {
        QStringList rows;
        for (const QStringList &r : p.rows)
            rows << r.join(u'|');
        return QStringLiteral("table@%1:").arg(p.gapAbove) + rows.join(u'/');
    }
    case CardPiece::Kind::Lamps:
        return QStringLiteral("lamps@%1:%2").arg(p.gapAbove).arg(p.lamps.size());
    }
    // Reached only by a kind value outside the cases handled above.
    return {};
}

QStringList describe(const QList<CardPiece> &pieces)
{
    QStringList out;
    for (const CardPiece &p : pieces)
        out << describe(p);
    return out;
}
} // namespace

class TestCardLayout : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void stagePerspective_data()
    {
        // Digits found anywhere are joined into one number, so "s1x9" means stage 19. Text without
        // digits falls back to stage 1, while a number outside the table, such as 0 or 25, gives
        // no name at all.
        QTest::addColumn<QString>("stageId");
        QTest::addColumn<QString>("name");
        QTest::newRow("stage_09") << "stage_09" << S("管家");
        QTest::newRow("stage_01") << "stage_01" << S("创造主");
        QTest::newRow("bare 24") << "24" << S("同行者");
        QTest::newRow("no digits is stage 1") << "abc" << S("创造主");
        QTest::newRow("stage_25 outside") << "stage_25"
                                          << "";
        QTest::newRow("stage_00 outside") << "stage_00"
                                          << "";
        QTest::newRow("digits anywhere") << "s1x9" << S("安息者");
    }
    void stagePerspective()
    {
        QFETCH(QString, stageId);
        QFETCH(QString, name);
        QCOMPARE(CardLayout::_getStagePerspective(stageId), name);
    }

    void allCards()
    {
        // A block is given as icon, title, content and colour. The second one holds just its
        // heading line; the fourth has the same icon and title but real text.
        const QList<SectionBlock> blocks{
            {S("🔦"), S("核心视角"), S("神在做工。"), 0xFFD4A574},
            {S("👣"), S("过来人的脚印"), S("👣 【过来人的脚印】"), 0xFFC87070},
            {S("💡"), S("路上的灯"), S("📖 诗篇 23:1 “耶和华是我的牧者”"), 0xFF7AAD6A},
            {S("👣"), S("过来人的脚印"), S("👣👣 过来人①：甲"), 0xFFC87070},
        };
        const QList<SectionCard> cards = CardLayout::_buildAllSectionCards(blocks, "stage_09");
        QCOMPARE(cards.size(), 3); // the 👣 block holding only its heading yields none
        // Stage 9 has the perspective 管家, which is put in brackets above the block's own text with
        // an empty line between.
        QCOMPARE(cards.at(0).content, S("【管家】\n\n神在做工。"));
        QCOMPARE(describe(cards.at(0).pieces), QStringList{S("text@8:【管家】\n\n神在做工。")});
        QCOMPARE(cards.at(1).icon, S("💡"));
        // The 💡 content is parsed as lamps, so its card opens with a lamps piece instead of text.
        QCOMPARE(cards.at(1).pieces.first().kind, CardPiece::Kind::Lamps);
        // Order is kept and the dropped block leaves no hole: the fourth block is the third card.
        QCOMPARE(cards.at(2).title, S("过来人的脚印"));
        QCOMPARE(cards.at(2).color, 0xFFC87070u);
        QCOMPARE(cards.at(2).content, S("👣👣 过来人①：甲"));

        // No perspective for a stage outside the table: the text is unchanged.
        const auto plain = CardLayout::_buildAllSectionCards({blocks.first()}, "stage_30");
        QCOMPARE(plain.first().content, S("神在做工。"));
    }

    void footprints_data()
    {
        QTest::addColumn<QString>("content");
        // An empty list means that no card is built, not that a card without text is.
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("only the heading line") << S("👣 【过来人的脚印】") << QStringList{};
        // The trimming covers the ideographic space U+3000 too, and the heading is recognised
        // without a space after 👣.
        QTest::newRow("heading without space, spaces around")
            << S("  👣【过来人的脚印】\u3000\n甲") << QStringList{S("甲")};
        QTest::newRow("heading then testimonies")
            << S("👣 【过来人的脚印】\n👣👣 过来人①：甲\n\n") << QStringList{S("👣👣 过来人①：甲")};
        // Without the 【】 brackets the first line is not taken for the heading, so it stays in the
        // card.
        QTest::newRow("other first line stays") << S("👣 过来人的脚印\n甲") << QStringList{S("👣 过来人的脚印\n甲")};
    }
    void footprints()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, cards);
        QStringList got;
        for (const SectionCard &c : CardLayout::_buildFootprintCards(content, 0xFFC87070)) {
            QCOMPARE(c.icon, S("👣"));
            QCOMPARE(c.title, S("过来人的脚印"));
            got << c.content;
        }
        QCOMPARE(got, cards);
    }

    void sectionCardPieces_data()
    {
        QTest::addColumn<QString>("content");
        // The expected gaps are 8 above a text that opens the card and 12 above a table or a text
        // that comes after one.
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("plain text") << S("  一段话  ") << QStringList{S("text@8:一段话")};
        // The outer bars of "| 甲 | 乙 |" produce an empty first and last cell, and both are kept.
        QTest::newRow("text, table, text")
            << S("前文\n📊TBLSTART\n| 甲 | 乙 |\n| 1 | 2 |\n📊TBLEND\n后文")
            << QStringList{S("text@8:前文"), S("table@12:|甲|乙|/|1|2|"), S("text@12:后文")};
        // Spaces, tabs and carriage returns around the markers are tolerated, and the cells come
        // out without the carriage return.
        QTest::newRow("table first, CRLF and padding around markers")
            << S("📊TBLSTART \t\r\n项目|说明\r\n甲|一\r\n\t📊TBLEND") << QStringList{S("table@12:项目|说明/甲|一")};
        QTest::newRow("blank line and blank cells dropped")
            << S("📊TBLSTART\n甲|乙\n\n | | \n丙|丁\n📊TBLEND") << QStringList{S("table@12:甲|乙/丙|丁")};
        // Two header cells set the width: "1|2|3|4" loses its last two cells and "5" gains an
        // empty one.
        QTest::newRow("header fixes the columns: cut and padded")
            << S("📊TBLSTART\n甲|乙\n1|2|3|4\n5\n📊TBLEND") << QStringList{S("table@12:甲|乙/1|2/5|")};
        // The dropped table still counts for the spacing: the second text gets a gap of 12, not 8.
        QTest::newRow("table of blank rows shows nothing")
            << S("前\n📊TBLSTART\n | \n\n📊TBLEND\n后") << QStringList{S("text@8:前"), S("text@12:后")};
        QTest::newRow("start without end is ordinary text")
            << S("前\n📊TBLSTART\n甲|乙\n后") << QStringList{S("text@8:前\n📊TBLSTART\n甲|乙\n后")};
        QTest::newRow("end marker must begin its line")
            << S("📊TBLSTART\n甲|乙\n注 📊TBLEND") << QStringList{S("text@8:📊TBLSTART\n甲|乙\n注 📊TBLEND")};
        // A match running on to the last end marker would swallow 中 and turn both tables into one.
        QTest::newRow("each table ends at the first end line")
            << S("📊TBLSTART\n甲\n📊TBLEND\n中\n📊TBLSTART\n乙\n📊TBLEND")
            << QStringList{S("table@12:甲"), S("text@12:中"), S("table@12:乙")};
        QTest::newRow("empty content") << "" << QStringList{};
    }
    void sectionCardPieces()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, pieces);
        // The icon is not 💡, so the content takes the ordinary way of text and tables.
        const SectionCard card = CardLayout::_buildSectionCard(S("🌊"), S("井边叩问"), content, 0xFF9A7DC8);
        QCOMPARE(describe(card.pieces), pieces);
        for (const CardPiece &p : card.pieces) {
            if (p.kind == CardPiece::Kind::Text)
                QCOMPARE(p.text.style, TextStyleId::CardText);
        }
    }

    void stopoverPieces_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("pieces");
        // Stopover tables keep the blank lines that section cards drop. With two header cells,
        // both the empty line and " | | " become two empty cells, written "|", so the three rows
        // read "甲|乙/|/|". The gaps differ too: 28 above a table after text, 16 above the text
        // after it.
        QTest::newRow("blank lines become empty rows")
            << S("前\n📊TBLSTART\n甲|乙\n\n | | \n📊TBLEND\n后")
            << QStringList{S("text@0:前"), S("table@28:甲|乙/|/|"), S("text@16:后")};
        QTest::newRow("table first") << S("📊TBLSTART\n甲\n📊TBLEND") << QStringList{S("table@12:甲")};
        // Trimming leaves nothing to show here, so the original text comes back with its spaces
        // instead of an empty list.
        QTest::newRow("no piece: the whole text untrimmed") << S("  \n ") << QStringList{S("text@0:  \n ")};
        QTest::newRow("plain text trimmed when a piece exists") << S(" 驻足片刻 ") << QStringList{S("text@0:驻足片刻")};
    }
    void stopoverPieces()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, pieces);
        const QList<CardPiece> got = CardLayout::_buildStopoverContent(content);
        QCOMPARE(describe(got), pieces);
        for (const CardPiece &p : got) {
            if (p.kind == CardPiece::Kind::Text)
                QCOMPARE(p.text.style, TextStyleId::Stopover);
        }
    }

    void tableWidget()
    {
        // No rows, or a header row without cells, gives no grid at all.
        QVERIFY(!CardLayout::_buildTableGrid({}));
        QVERIFY(!CardLayout::_buildTableGrid({QStringList{}}));
        // ‹| 甲 | 乙 |› has four cells, the first and last empty.
        const Rows rows = CardLayout::sectionTableRows(S("| 甲 | 乙 |\n| 1 | 2 | 3 | 4 | 5"));
        const auto grid = CardLayout::_buildTableGrid(rows);
        QVERIFY(grid);
        QCOMPARE(grid->first(), (QStringList{"", S("甲"), S("乙"), ""}));
        // The second line has six cells, counting the empty one before its first bar. Cut to the
        // header's four, it ends at "3".
        QCOMPARE(grid->at(1), (QStringList{"", "1", "2", "3"}));
    }

    void lamps_data()
    {
        using K = LampItem::Kind;
        QTest::addColumn<QString>("text");
        // An item is written as kind, unsplit text, reference, verse and interpretation. Verse
        // fills the last three, the interpretation only if there is one; Plain and Fallback use
        // the text alone.
        QTest::addColumn<QList<LampItem>>("items");
        QTest::newRow("reference, verse, interpretation")
            << S("📖 诗篇 23:1 “耶和华是我的牧者”【解读】神的供应")
            << QList<LampItem>{{K::Verse, {}, S("诗篇 23:1"), S("耶和华是我的牧者"), S("【解读】神的供应")}};
        QTest::newRow("plain quotes, no interpretation, text after close not shown")
            << S("📖 约翰福音 1:1 \"太初有道\" （和合本）")
            << QList<LampItem>{{K::Verse, {}, S("约翰福音 1:1"), S("太初有道"), {}}};
        // One plain quote cannot both open and close a verse, so none is found and the Fallback
        // keeps the whole text with its 📖.
        QTest::newRow("single plain quote without close")
            << S("📖 箴言 3:5 \"你要专心仰赖耶和华")
            << QList<LampItem>{{K::Fallback, S("📖 箴言 3:5 \"你要专心仰赖耶和华"), {}, {}, {}}};
        QTest::newRow("no verse mark: unchanged, no prefix")
            << S("📖 今天读一段诗篇") << QList<LampItem>{{K::Plain, S("今天读一段诗篇"), {}, {}, {}}};
        // The closing ” stands after 【解读】, where it is not looked for. Accepting it would pull the
        // interpretation into the verse.
        QTest::newRow("close counts only up to 【解读】")
            << S("甲 “乙【解读】丙”") << QList<LampItem>{{K::Fallback, S("📖 甲 “乙【解读】丙”"), {}, {}, {}}};
        // The ” after 来 is not the end, because a later one still comes before 【解读】; the one after
        // 好 lies too far on.
        QTest::newRow("inner quotes: last close before 【解读】")
            << S("路 “他说“来”吧”【解读】“好”")
            << QList<LampItem>{{K::Verse, {}, S("路"), S("他说“来”吧"), S("【解读】“好”")}};
        QTest::newRow("mixed marks: earliest open, latest close")
            << S("路 \"甲”乙\"【解读】丙") << QList<LampItem>{{K::Verse, {}, S("路"), S("甲”乙"), S("【解读】丙")}};
        // The text is split at each 📖, and the part holding just a line break gives no item.
        QTest::newRow("several lamps, empty parts skipped")
            << S("📖 \n📖 甲 “一”\n📖 乙 “二”【解读】三")
            << QList<LampItem>{{K::Verse, {}, S("甲"), S("一"), {}}, {K::Verse, {}, S("乙"), S("二"), S("【解读】三")}};
        QTest::newRow("text before the first 📖 is its own part")
            << S("引言\n📖 甲 “一”")
            << QList<LampItem>{{K::Plain, S("引言"), {}, {}, {}}, {K::Verse, {}, S("甲"), S("一"), {}}};
    }
    void lamps()
    {
        QFETCH(QString, text);
        QFETCH(QList<LampItem>, items);
        // Whole lists are compared, so a lamp that is missing, added or out of order fails as
        // well.
        QCOMPARE(CardLayout::_buildLampContent(text), items);
    }

    void lampView()
    {
        const auto items = CardLayout::_buildLampContent(S("📖 诗篇 23:1 “耶和华是我的牧者”【解读】神的供应"));
        const LampItem::View v = items.first().view();
        QCOMPARE(v.reference, S("📖 诗篇 23:1"));
        // view() restores what parsing took off: 📖 in front of the reference and quotes around the
        // verse, here plain ones although the source had curly ones.
        QCOMPARE(v.verse.text, S("\"耶和华是我的牧者\""));
        QCOMPARE(textStyle(v.verse.style).italic, true);
        QVERIFY(v.interpretation);
        QCOMPARE(v.interpretation->text, S("【解读】神的供应"));
        QCOMPARE(items.first().gapBelow(), 16);
    }

    void languageRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("runs"); // script letter + text
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("chinese only") << S("平安") << QStringList{S("o平安")};
        // Spaces and Chinese punctuation belong to the other runs, while the Hebrew vowel points
        // stay with their letters.
        QTest::newRow("hebrew and greek inside chinese")
            << S("平安 שָׁלוֹם，道 λόγος。") << QStringList{S("o平安 "), S("hשָׁלוֹם"), S("o，道 "), S("gλόγος"), S("o。")};
        QTest::newRow("space between hebrew words is other")
            << S("טוֹב מְאֹד") << QStringList{S("hטוֹב"), S("o "), S("hמְאֹד")};
        QTest::newRow("extended greek") << S("ἀγάπη") << QStringList{S("gἀγάπη")};
        QTest::newRow("hebrew then greek") << S("אλ") << QStringList{S("hא"), S("gλ")};
    }
    void languageRuns()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, runs);
        QStringList got;
        // Each run is cut from the source by its start and length, so a wrong offset fails just as
        // a wrong script does.
        for (const TextRun &r : CardLayout::_splitTextByLanguage(text))
            got << QString(r.script == Script::Hebrew  ? u'h'
                           : r.script == Script::Greek ? u'g'
                                                       : u'o') +
                       text.mid(r.start, r.length);
        QCOMPARE(got, runs);
    }

    void styledText()
    {
        // One paragraph, serif face for the Hebrew and Greek runs only.
        const StyledText mixed = CardLayout::_buildStyledText(S("平安 שָׁלוֹם 与 λόγος"), TextStyleId::CardText);
        // Several runs need different fonts within one text, which is why it is marked rich and
        // carries HTML.
        QVERIFY(mixed.rich);
        QCOMPARE(mixed.html, S("平安 <span style=\"font-family:'Times New Roman'\">שָׁלוֹם</span> 与 "
                               "<span style=\"font-family:'Times New Roman'\">λόγος</span>"));

        // Every other character is escaped: markup in the handbook is text.
        const StyledText escaped =
            CardLayout::_buildStyledText(S("<b>a&b</b> \"q\" 'x'\r\n下一行\nλ"), TextStyleId::CardText);
        // CR LF turns into one line break, not two, and both kinds of quotes are escaped along
        // with the angle brackets and the ampersand.
        QCOMPARE(escaped.html, S("&lt;b&gt;a&amp;b&lt;/b&gt; &quot;q&quot; &#39;x&#39;<br/>下一行<br/>"
                                 "<span style=\"font-family:'Times New Roman'\">λ</span>"));

        // Emoji go into colour-emoji spans, with their variation selectors.
        const StyledText emoji =
            CardLayout::_buildStyledText(S("⚠️ 注意 👣👣 过来人 a<b"), TextStyleId::CardText);
        // The warning sign stays together with its variation selector, and two neighbouring 👣
        // share one span; the spaces after them remain outside.
        QCOMPARE(emoji.html, S("<span style=\"font-family:'Noto Color Emoji'\">⚠️</span> 注意 "
                               "<span style=\"font-family:'Noto Color Emoji'\">👣👣</span> 过来人 a&lt;b"));

        const StyledText single = CardLayout::_buildStyledText(S("λόγος"), TextStyleId::LampVerse);
        QVERIFY(!single.rich);
        // With a single run the font can be set for the whole text, so no HTML is needed.
        QCOMPARE(single.fontFamily, S("Times New Roman"));
        const StyledText plain = CardLayout::_buildStyledText(S("平安"), TextStyleId::CardText);
        QVERIFY(!plain.rich);
        QVERIFY(plain.fontFamily.isEmpty());
        const StyledText empty = CardLayout::_buildStyledText({}, TextStyleId::CardText);
        // Empty text gives no run at all, not one run of length zero.
        QVERIFY(empty.runs.isEmpty());
        QVERIFY(empty.html.isEmpty());
    }

    void styles()
    {
        // QCOMPARE allows doubles a tiny relative difference, so 1.9 need not match to the last
        // bit.
        QCOMPARE(textStyle(TextStyleId::CardText).lineHeight, 1.9);
        QCOMPARE(argbName(textStyle(TextStyleId::LampReference).color), S("#FF5D4037"));
        QCOMPARE(textStyle(TextStyleId::TableHeader).size, 12.5);
        QCOMPARE(textStyle(TextStyleId::Stopover).weight, 400);
        // argbName() writes the alpha byte first: alpha 1F stays in front of the colour 5AADAD.
        QCOMPARE(argbName(0x1F5AADAD), S("#1F5AADAD"));
    }
};

QTEST_GUILESS_MAIN(TestCardLayout)
#include "tst_card_layout.moc"
