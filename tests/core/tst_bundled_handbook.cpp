/*
 * Guards the bundled handbook against editing mistakes by loading it from the source tree through
 * ContentService. initTestCase() reads the table of contents and the stage files once, and the
 * tests then compare these kept records with one another and with the lamps, summaries, preface
 * and conclusion. The counts and limits describe the present text, so adding a stage or a new kind
 * of block means changing them too.
 */
#include "content/content_service.h"
#include "content/section_parser.h"
#include "content/stage_ids.h"
#include "platform/app_context.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace pw;

// Loads every bundled handbook file through the real loaders and checks the
// shapes and the cross-references an editor could break.
class TestBundledHandbook : public QObject
{
    Q_OBJECT

    std::unique_ptr<ContentService> m_content;
    // This field and the next are filled once by initTestCase() and only read by the tests.
    TableOfContents m_index;
    QMap<QString, QList<SectionRecord>> m_stageSections; // stage id -> section records

    // One of three marks is enough: the exact id, the word inside the id, or the word inside the
    // title.
    static bool isStopover(const SectionRecord &s)
    {
        const QString id = s.id.text();
        return id == u"zhu" || id.contains(u"驻足") || s.title.text().contains(u"驻足");
    }

  private Q_SLOTS:
    void initTestCase()
    {
        // PATHWEND_SOURCE_DIR must be a string literal supplied by the build, as it is joined to
        // "/assets" at compile time.
        const auto ctx = AppContext::makeLocal({}, QStringLiteral(PATHWEND_SOURCE_DIR "/assets"));
        AppContext::install(ctx);
        m_content = std::make_unique<ContentService>(ctx);
        m_index = QCoro::waitFor(m_content->loadTableOfContents());
        // When a check fails here QTest skips the test functions, so they can count on a loaded
        // index.
        QVERIFY(!m_index.stages.isEmpty());
        for (const TocEntry &e : m_index.stages) {
            const QString id = e.id.text();
            m_stageSections[id] = QCoro::waitFor(m_content->loadStageFile(id)).sections;
        }
    }

    void indexShape()
    {
        QCOMPARE(m_index.title.text(), QStringLiteral("Pathwend"));
        QVERIFY(!m_index.subtitle.text().isEmpty());
        QVERIFY(!m_index.version.text().isEmpty());
        const QList<TocEntry> &stages = m_index.stages;
        QCOMPARE(stages.size(), 24);
        QSet<QString> optionalKeys;
        for (int i = 0; i < stages.size(); ++i) {
            const TocEntry &e = stages.at(i);
            // Ids count from 1 and are padded to two digits: i = 0 gives "stage_01", i = 11 gives
            // "stage_12". An entry out of order fails here.
            QCOMPARE(e.id.text(), QStringLiteral("stage_%1").arg(i + 1, 2, 10, QChar(u'0')));
            QCOMPARE(e.number.shown(), QString::number(i + 1));
            QVERIFY(!e.title.text().isEmpty());
            QVERIFY(!e.subtitle.text().isEmpty());
            QVERIFY(e.perspective.isSet());
            const std::pair<const char *, const RecordField *> optional[] = {
                {"intro", &e.intro}, {"guide", &e.guide}, {"theme", &e.theme}, {"privacy_notes", &e.privacyNotes}};
            for (const auto &[k, field] : optional)
                if (field->isSet())
                    optionalKeys.insert(k);
        }
        // A single entry may lack any of the four fields, but each must occur somewhere in the
        // index. A key misspelt throughout would leave the set short.
        QCOMPARE(optionalKeys.size(), 4);
    }

    // "section_count" counts the records shown in the stage's grid plus its
    // stopover; the home page shows one less.
    void stageFilesMatchTheIndex()
    {
        int derivedStopovers = 0;
        for (const TocEntry &e : m_index.stages) {
            const QString id = e.id.text();
            const QList<SectionRecord> sections = m_stageSections.value(id);
            QVERIFY2(!sections.isEmpty(), qPrintable(id));
            int numbered = 0, shown = 0;
            bool stopover = false;
            for (const SectionRecord &rec : sections) {
                if (isStopover(rec)) {
                    // Left out of the count, since the + 1 below stands for the stopover whether
                    // it has its own record or is derived.
                    stopover = true;
                    continue;
                }
                ++shown;
                if (isNumberedSectionId(rec.id.text())) {
                    ++numbered;
                    // The dot belongs to the prefix, so stage 1 accepts "1.2" but not "12.1". A
                    // number that cannot be read becomes 0, and an id such as "1.2" then fails.
                    QVERIFY2(rec.id.text().startsWith(QString::number(e.number.integer(true).value_or(0)) + "."),
                             qPrintable(rec.id.text()));
                }
            }
            QVERIFY2(numbered >= 4 && numbered <= 8, qPrintable(id));
            if (!stopover) {
                // The stopover is derived from the end of the last section.
                const QString last = sections.last().content.text();
                // Matches 驻足, optionally after a 第…程 prefix, then either kind of bar and the rest
                // of the line as the title: "驻足｜安静" captures "安静".
                static const QRegularExpression derived(QStringLiteral("(?:第.+程)?驻足[｜|]\\s*(.+?)(?:\\n|$)"));
                QVERIFY2(derived.match(last).hasMatch(), qPrintable(id));
                ++derivedStopovers;
            }
            // Six shown sections and a stopover record give 7; six shown sections with a derived
            // stopover give 7 as well.
            QCOMPARE(e.sectionCount.integer(), std::optional<qint64>(shown + 1));
        }
        // Keeps at least one stage on the derived path, so the expression above is tried on real
        // text.
        QVERIFY(derivedStopovers >= 1);
    }

    void everyNumberedSectionParsesToBlocks()
    {
        QSet<QString> kindsSeen;
        for (auto it = m_stageSections.constBegin(); it != m_stageSections.constEnd(); ++it) {
            for (const SectionRecord &rec : it.value()) {
                const QString id = rec.id.text();
                if (!isNumberedSectionId(id))
                    continue;
                const QString content = rec.content.text();
                // size() counts UTF-16 units: a common Chinese character counts one, an emoji such
                // as 📊 two.
                QVERIFY2(content.size() >= 600 && content.size() <= 3000, qPrintable(id));
                const ParsedSection parsed = SectionParser::_parseAll(content);
                QVERIFY2(parsed.sections.size() >= 5, qPrintable(id));
                // Meta lines open every section, except those that open with the
                // perspective line itself (the stage screen reads it from there).
                if (!content.startsWith(QStringLiteral("核心视角：")))
                    QVERIFY2(!parsed.body.isEmpty(), qPrintable(id));
                for (const SectionBlock &b : parsed.sections)
                    kindsSeen.insert(b.icon);
                // Compares the numbers of the markers, not their order. A start without its end
                // would be laid out as ordinary text instead of a table.
                QVERIFY2(content.count(QStringLiteral("📊TBLSTART")) == content.count(QStringLiteral("📊TBLEND")),
                         qPrintable(id));
            }
        }
        // Icons are gathered over the whole handbook, so an additional one makes eight and a
        // vanished one six.
        QCOMPARE(kindsSeen.size(), 7);
    }

    void lampsPointAtTheirSections()
    {
        const auto lamps = QCoro::waitFor(m_content->loadLampsIndex());
        QVERIFY(lamps.ok());
        QVERIFY(lamps.value().size() >= 60);
        for (const LampEntry &lamp : lamps.value()) {
            const QString stage = lamp.stage();
            const QString section = lamp.section();
            QVERIFY2(m_stageSections.contains(stage), qPrintable(stage));
            QString content;
            // There is no early exit: with duplicate ids the last record wins. If no section has
            // this id the content stays empty, which the next check reports.
            for (const SectionRecord &s : m_stageSections.value(stage))
                if (s.id.text() == section)
                    content = s.content.text();
            const QString where = stage + " " + section;
            QVERIFY2(!content.isEmpty(), qPrintable(where));
            // The lamp's text must occur word for word in its section, so editing one of the two
            // without the other fails here.
            QVERIFY2(content.contains(lamp.text()), qPrintable(where));
            QVERIFY2(content.contains(QStringLiteral("📖 ") + lamp.ref()), qPrintable(where));
            QVERIFY2(!lamp.interp().isEmpty(), qPrintable(where));
        }
    }

    void stageSummaries()
    {
        const auto summaries = QCoro::waitFor(m_content->loadStagesIndex());
        QVERIFY(summaries.ok());
        // Together with the key check below, 24 distinct keys that are known stage ids mean one
        // summary for each stage.
        QCOMPARE(summaries.value().size(), 24);
        for (auto it = summaries.value().constBegin(); it != summaries.value().constEnd(); ++it) {
            QVERIFY(m_stageSections.contains(it.key()));
            QVERIFY(!it.value().theme.text().isEmpty());
            // The bar is the full-width ｜; an ASCII | does not pass.
            QVERIFY2(it.value().title.text().contains(u'｜'), qPrintable(it.key()));
        }
    }

    void prefaceAndConclusion()
    {
        const auto preface = QCoro::waitFor(m_content->loadPreface());
        QVERIFY(preface.ok());
        QVERIFY(!preface.value().content.text().isEmpty());
        QSet<QString> ids;
        for (const BookEndSection &s : preface.value().sections) {
            ids.insert(s.id.text());
            QVERIFY(!s.content.text().isEmpty());
        }
        for (const char *id : {"核心视角概览", "手册结构", "沙龙流程", "特别安排", "资源支持", "注意事项", "每里路标"})
            QVERIFY2(ids.contains(QString::fromUtf8(id)), id);
        // Seven ids are named above, so at least one further section is needed; a repeated id
        // counts once because ids is a set.
        QVERIFY(ids.size() >= 8);

        // Unlike the preface, the conclusion comes without a status, so its non-empty content is
        // what shows that loading worked.
        const BookEnd conclusion = QCoro::waitFor(m_content->loadConclusion());
        QVERIFY(!conclusion.content.text().isEmpty());
        int closing = 0;
        for (const BookEndSection &s : conclusion.sections)
            if (s.id.text() == u"结语" && !s.content.text().isEmpty())
                ++closing;
        // A second filled 结语 section fails just as a missing one does.
        QCOMPARE(closing, 1);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QTEST_GUILESS_MAIN(TestBundledHandbook)
#include "tst_bundled_handbook.moc"
