/*
 * Runs queries against the shared search index over the bundled assets and checks which sections
 * come back, in what order, and where inside a card a hit points. initTestCase() must come first:
 * it installs the AppContext with the assets folder and keeps a ContentService for loading a stage
 * directly. highlightOffsets() rebuilds the cards through SectionParser and CardLayout and follows
 * a hit's card, piece and offset to the text, so index and layout must number cards and pieces
 * alike.
 */
#include "content/card_layout.h"
#include "content/content_service.h"
#include "content/section_parser.h"
#include "content/stage_ids.h"
#include "platform/app_context.h"
#include "search/search_index.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace pw;

// The search over the bundled handbook, as the reader sees its text.
class TestSearchIndex : public QObject
{
    Q_OBJECT

    // The sections found, each once, in the order of their first hit (a
    // section may hold the words in several of its texts).
    static QStringList places(const QList<SearchHit> &hits)
    {
        QStringList out;
        for (const SearchHit &h : hits) {
            const QString place = h.stageId + QLatin1Char('/') + h.sectionId;
            if (!out.contains(place))
                out << place;
        }
        return out;
    }

    std::unique_ptr<ContentService> m_content;

  private Q_SLOTS:
    void initTestCase()
    {
        const auto ctx = AppContext::makeLocal({}, QStringLiteral(PATHWEND_SOURCE_DIR "/assets"));
        AppContext::install(ctx);
        m_content = std::make_unique<ContentService>(ctx);
        // An index without its texts would let the rows that expect no hits pass. A failure here
        // keeps the other tests from running.
        QVERIFY(SearchIndex::shared().textCount() > 1000);
    }

    void findsWhereTheReaderSeesIt_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected"); // every section found, in order

        QTest::newRow("a phrase from a card") << "那截管子，半天没说话" << QStringList{"stage_03/3.2"};
        QTest::newRow("a table body cell") << "把一类客户交给一位同工全权跟进" << QStringList{"stage_05/5.1"};
        QTest::newRow("a table header cell") << "我是否像管家那样对待" << QStringList{"stage_03/3.1"};
        QTest::newRow("a lamp's verse") << "求你指教我们怎样数算自己的日子" << QStringList{"stage_03/3.4"};
        QTest::newRow("a stopover's text") << "请带上三样东西" << QStringList{"stage_03/zhu"};
        QTest::newRow("Latin in another case")
            << "PISTOS" << QStringList{"stage_03/3.2", "stage_08/8.5", "stage_16/16.6"};
        // Full-width letters fold to the same text as the plain ones, hence the same three
        // sections as in the row above.
        QTest::newRow("full-width Latin")
            << "ｐｉｓｔｏｓ" << QStringList{"stage_03/3.2", "stage_08/8.5", "stage_16/16.6"};
        QTest::newRow("a table marker") << "📊TBLSTART" << QStringList{};
        QTest::newRow("a table's end marker") << "TBLEND" << QStringList{};
        QTest::newRow("a heading marker") << "🔦【核心视角】" << QStringList{};
        QTest::newRow("table syntax") << "| 资源 |" << QStringList{};
        QTest::newRow("cells across the bar") << "人同事" << QStringList{};
        QTest::newRow("blank") << "  " << QStringList{};
        // A title hit comes before the text hit of an earlier stage.
        QTest::newRow("title first") << "三股合成的绳子"
                                     << QStringList{"stage_14/14.6", "stage_07/7.1", "stage_24/24.2"};
    }

    void findsWhereTheReaderSeesIt()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const QList<SearchHit> hits = SearchIndex::shared().search(query);
        // Joined to one string, so a failure prints both lists whole; the order of the sections
        // counts too.
        QCOMPARE(places(hits).join(u' '), expected.join(u' '));
        if (query == u"三股合成的绳子") {
            QVERIFY(hits.at(0).inTitle);
            // The title hit in stage_14 leads; the hits after it are in texts, and there stage_07
            // comes before stage_24.
            for (const SearchHit &h : hits.mid(1))
                QVERIFY(!h.inTitle);
        }
    }

    void prefaceAndConclusionFound()
    {
        const QList<SearchHit> preface = SearchIndex::shared().search(QStringLiteral("最忙、也最孤单的人"));
        QCOMPARE(preface.size(), 1);
        QCOMPARE(preface.at(0).place, SearchHit::Place::Preface);
        const QList<SearchHit> conclusion = SearchIndex::shared().search(QStringLiteral("手册可以合上了"));
        QCOMPARE(conclusion.size(), 1);
        QCOMPARE(conclusion.at(0).place, SearchHit::Place::Conclusion);
    }

    // The offsets point at the hit in the card's text piece as the screen
    // builds it, and in the snippet shown in the list.
    void highlightOffsets_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("Chinese") << "那截管子";
        QTest::newRow("folded Latin") << "ＰＩＳＴＯＳ";
    }

    void highlightOffsets()
    {
        QFETCH(QString, query);
        const QList<SearchHit> hits = SearchIndex::shared().search(query);
        QVERIFY(!hits.isEmpty());
        const SearchHit &hit = hits.first();
        QCOMPARE(hit.stageId, QStringLiteral("stage_03"));
        QCOMPARE(hit.sectionId, QStringLiteral("3.2"));
        QVERIFY(hit.card >= 0 && hit.piece >= 0 && hit.offset >= 0);
        // matched holds the text as the card has it, which may differ from the query in case or
        // width, so both sides are folded before comparing.
        QCOMPARE(SearchIndex::fold(hit.matched), SearchIndex::fold(query));
        QCOMPARE(hit.snippet.mid(hit.snippetStart, hit.snippetLength), hit.matched);
        QVERIFY(!hit.snippet.contains(u'\n'));

        // The rest rebuilds the card from the stage file: section content, parsed blocks, then
        // cards. The hit's numbers are then used as plain indexes.
        const StageFile stage = QCoro::waitFor(m_content->loadStageFile(hit.stageId));
        QString content;
        for (const SectionRecord &section : stage.sections)
            if (section.id.text() == hit.sectionId)
                content = section.content.text();
        const QList<SectionCard> cards =
            CardLayout::_buildAllSectionCards(SectionParser::_parseAll(content).sections, hit.stageId);
        const SectionCard &card = cards.at(hit.card);
        QCOMPARE(card.title, hit.cardTitle);
        const CardPiece &piece = card.pieces.at(hit.piece);
        QCOMPARE(piece.kind, CardPiece::Kind::Text);
        QCOMPARE(piece.text.text.mid(hit.offset, hit.length), hit.matched);
    }

    void foldingKeepsOffsets()
    {
        // Each UTF-16 unit must fold to exactly one unit: the full-width space becomes a plain
        // one, é and à keep their accents, and 👣 stays two units long. If folding changed the
        // length, offsets found in folded text would point at the wrong place in the original.
        const QString text = QStringLiteral("ＡＢＣ　Déjà 👣 Ωmega");
        const QString folded = SearchIndex::fold(text);
        QCOMPARE(folded.size(), text.size());
        QCOMPARE(folded, QStringLiteral("abc déjà 👣 ωmega"));
    }

    void limitKeepsTitlesFirst()
    {
        // Titles have to be ranked before the limit cuts the list, or text hits of earlier stages
        // could fill all five places.
        const QList<SearchHit> all = SearchIndex::shared().search(QStringLiteral("的"), 5);
        QCOMPARE(all.size(), 5);
        QVERIFY(all.first().inTitle);
    }
};

QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_search_index.moc"
