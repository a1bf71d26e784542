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

    QVariantMap m_index;
    QMap<QString, QVariantList> m_stageSections; // stage id -> section records

    static bool isStopover(const QVariantMap &s)
    {
        const QString id = s.value("id").toString();
        return id == u"zhu" || id.contains(u"驻足") || s.value("title").toString().contains(u"驻足");
    }

  private Q_SLOTS:
    void initTestCase()
    {
        AppContext::install(AppContext::makeLocal({}, QStringLiteral(PATHWEND_SOURCE_DIR "/assets")));
        ContentService::clearCaches();
        m_index = QCoro::waitFor(ContentService::loadJsonAsset("assets/data/index.json"));
        QVERIFY(!m_index.isEmpty());
        for (const QVariant &e : m_index.value("stages").toList()) {
            const QString id = e.toMap().value("id").toString();
            m_stageSections[id] = QCoro::waitFor(ContentService::loadStageFile(id)).value("sections").toList();
        }
    }

    void indexShape()
    {
        QCOMPARE(m_index.value("title").toString(), QStringLiteral("Pathwend"));
        QVERIFY(!m_index.value("subtitle").toString().isEmpty());
        QVERIFY(!m_index.value("version").toString().isEmpty());
        const QVariantList stages = m_index.value("stages").toList();
        QCOMPARE(stages.size(), 24);
        QSet<QString> optionalKeys;
        for (int i = 0; i < stages.size(); ++i) {
            const QVariantMap e = stages.at(i).toMap();
            QCOMPARE(e.value("id").toString(), QStringLiteral("stage_%1").arg(i + 1, 2, 10, QChar(u'0')));
            QCOMPARE(e.value("number").toString(), QString::number(i + 1));
            QVERIFY(!e.value("title").toString().isEmpty());
            QVERIFY(!e.value("subtitle").toString().isEmpty());
            QVERIFY(e.contains("stage_persp"));
            for (const char *k : {"intro", "guide", "theme", "privacy_notes"})
                if (e.contains(k))
                    optionalKeys.insert(k);
        }
        QCOMPARE(optionalKeys.size(), 4);
    }

    // "section_count" counts the records shown in the stage's grid plus its
    // stopover; the home page shows one less.
    void stageFilesMatchTheIndex()
    {
        int derivedStopovers = 0;
        for (const QVariant &v : m_index.value("stages").toList()) {
            const QVariantMap e = v.toMap();
            const QString id = e.value("id").toString();
            const QVariantList sections = m_stageSections.value(id);
            QVERIFY2(!sections.isEmpty(), qPrintable(id));
            int numbered = 0, shown = 0;
            bool stopover = false;
            for (const QVariant &s : sections) {
                const QVariantMap rec = s.toMap();
                if (isStopover(rec)) {
                    stopover = true;
                    continue;
                }
                ++shown;
                if (isNumberedSectionId(rec.value("id").toString())) {
                    ++numbered;
                    QVERIFY2(rec.value("id").toString().startsWith(QString::number(e.value("number").toInt()) + "."),
                             qPrintable(rec.value("id").toString()));
                }
            }
            QVERIFY2(numbered >= 4 && numbered <= 8, qPrintable(id));
            if (!stopover) {
                // The stopover is derived from the end of the last section.
                const QString last = sections.last().toMap().value("content").toString();
                static const QRegularExpression derived(QStringLiteral("(?:第.+程)?驻足[｜|]\\s*(.+?)(?:\\n|$)"));
                QVERIFY2(derived.match(last).hasMatch(), qPrintable(id));
                ++derivedStopovers;
            }
            QCOMPARE(e.value("section_count").toInt(), shown + 1);
        }
        QVERIFY(derivedStopovers >= 1);
    }

    void everyNumberedSectionParsesToBlocks()
    {
        QSet<QString> kindsSeen;
        for (auto it = m_stageSections.constBegin(); it != m_stageSections.constEnd(); ++it) {
            for (const QVariant &s : it.value()) {
                const QVariantMap rec = s.toMap();
                const QString id = rec.value("id").toString();
                if (!isNumberedSectionId(id))
                    continue;
                const QString content = rec.value("content").toString();
                QVERIFY2(content.size() >= 600 && content.size() <= 3000, qPrintable(id));
                const ParsedSection parsed = SectionParser::_parseAll(content);
                QVERIFY2(parsed.sections.size() >= 5, qPrintable(id));
                // Meta lines open every section, except those that open with the
                // perspective line itself (the stage screen reads it from there).
                if (!content.startsWith(QStringLiteral("核心视角：")))
                    QVERIFY2(!parsed.body.isEmpty(), qPrintable(id));
                for (const SectionBlock &b : parsed.sections)
                    kindsSeen.insert(b.icon);
                QVERIFY2(content.count(QStringLiteral("📊TBLSTART")) == content.count(QStringLiteral("📊TBLEND")),
                         qPrintable(id));
            }
        }
        QCOMPARE(kindsSeen.size(), 7);
    }

    void lampsPointAtTheirSections()
    {
        const auto lamps = QCoro::waitFor(ContentService::loadLampsIndex());
        QVERIFY(lamps.ok());
        QVERIFY(lamps.value().size() >= 60);
        for (const QVariantMap &lamp : lamps.value()) {
            const QString stage = lamp.value("stage").toString();
            const QString section = lamp.value("section").toString();
            QVERIFY2(m_stageSections.contains(stage), qPrintable(stage));
            QString content;
            for (const QVariant &s : m_stageSections.value(stage))
                if (s.toMap().value("id").toString() == section)
                    content = s.toMap().value("content").toString();
            const QString where = stage + " " + section;
            QVERIFY2(!content.isEmpty(), qPrintable(where));
            QVERIFY2(content.contains(lamp.value("text").toString()), qPrintable(where));
            QVERIFY2(content.contains(QStringLiteral("📖 ") + lamp.value("ref").toString()), qPrintable(where));
            QVERIFY2(!lamp.value("interp").toString().isEmpty(), qPrintable(where));
        }
    }

    void stageSummaries()
    {
        const auto summaries = QCoro::waitFor(ContentService::loadStagesIndex());
        QVERIFY(summaries.ok());
        QCOMPARE(summaries.value().size(), 24);
        for (auto it = summaries.value().constBegin(); it != summaries.value().constEnd(); ++it) {
            QVERIFY(m_stageSections.contains(it.key()));
            QVERIFY(!it.value().value("theme").toString().isEmpty());
            QVERIFY2(it.value().value("title").toString().contains(u'｜'), qPrintable(it.key()));
        }
    }

    void prefaceAndConclusion()
    {
        const auto preface = QCoro::waitFor(ContentService::loadPreface());
        QVERIFY(preface.ok());
        QVERIFY(!preface.value().value("content").toString().isEmpty());
        QSet<QString> ids;
        for (const QVariant &s : preface.value().value("sections").toList()) {
            ids.insert(s.toMap().value("id").toString());
            QVERIFY(!s.toMap().value("content").toString().isEmpty());
        }
        for (const char *id : {"核心视角概览", "手册结构", "沙龙流程", "特别安排", "资源支持", "注意事项", "每里路标"})
            QVERIFY2(ids.contains(QString::fromUtf8(id)), id);
        QVERIFY(ids.size() >= 8);

        const QVariantMap conclusion = QCoro::waitFor(ContentService::loadJsonAsset("assets/data/conclusion.json"));
        QVERIFY(!conclusion.value("content").toString().isEmpty());
        int closing = 0;
        for (const QVariant &s : conclusion.value("sections").toList())
            if (s.toMap().value("id").toString() == u"结语" && !s.toMap().value("content").toString().isEmpty())
                ++closing;
        QCOMPARE(closing, 1);
    }
};

QTEST_GUILESS_MAIN(TestBundledHandbook)
#include "tst_bundled_handbook.moc"
