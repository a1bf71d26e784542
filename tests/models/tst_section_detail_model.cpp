/*
 * Checks SectionDetailModel in two ways: its static helpers are called directly with table rows,
 * and whole pages are loaded through open(). That helper writes a stage file into a temporary
 * folder, points the current context's assets at it, sets the ids and starts the model, then waits
 * until loading ends. Read marks travel through the local store that AccessService also reads, so
 * tests can seed or inspect them outside the model. Parser errors are staged with a replaceable
 * parser, and the debug lines they cause are caught by a message handler.
 */
#include "content/asset_paths.h"
#include "content/stage_ids.h"
#include "platform/asset_bundle.h"
#include "models/section_detail_model.h"
#include "platform/app_context.h"
#include "shell/services.h"
#include "progress/access_service.h"
#include "protocol/read_map.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using pw::AppContext;
using pw::SectionDetailModel;

namespace {

// A Qt message handler is a plain function pointer that carries no data of its own, so the
// captured lines and the earlier handler have to live at namespace scope.
QStringList g_debugLines;
QtMessageHandler g_previous = nullptr;

// Debug messages are recorded and go no further; other types pass on to the earlier handler. The
// null check covers a message that arrives before g_previous is assigned, since the new handler is
// active as soon as it is installed.
void captureDebug(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    if (type == QtDebugMsg)
        g_debugLines << msg;
    else if (g_previous)
        g_previous(type, ctx, msg);
}

// Builds a stage file whose records hold nothing but an id, in the order given. That order
// matters: the row with 3.3 ahead of 3.1 depends on it.
pw::StageFile stageFile(const QStringList &ids)
{
    QJsonArray list;
    for (const auto &id : ids)
        list.append(QJsonObject{{"id", id}});
    return pw::StageFile::fromJson({{"sections", list}});
}

} // namespace

class TestSectionDetailModel : public QObject
{
    Q_OBJECT

    // Opens section `id` of `stage` by its ids, as the stage screen does, with
    // `record` standing in the stage file in the section's place: the bundled
    // file (when there is one) with that section replaced, or added at the
    // end; taken out when `record` is null. A record that is not an object
    // stands in the file as it is.
    void open(SectionDetailModel &m, const QString &stage, const QString &id, const QVariant &record,
              const QString &title = QStringLiteral("标题"))
    {
        // Cutting out "assets/" gives a relative path that serves twice, below the bundle root for
        // reading and below the temporary folder for writing.
        const QString path = pw::stageFilePath(stage);
        QVariantList sections;
        if (QFile bundled(pw::AssetPaths::bundleRoot() + u'/' + QString(path).remove(QStringLiteral("assets/")));
            bundled.open(QIODevice::ReadOnly))
            sections = QJsonDocument::fromJson(bundled.readAll()).object().toVariantMap().value("sections").toList();
        bool placed = false;
        // Searches from the end and stops at the first hit, so if an id occurs twice only the
        // later record is replaced. A record that is not an object becomes an empty map here and
        // so has an empty id.
        for (qsizetype i = sections.size() - 1; i >= 0; --i) {
            if (sections.at(i).toMap().value("id").toString() != id)
                continue;
            if (record.isNull())
                sections.removeAt(i);
            else
                sections[i] = record;
            placed = true;
            break;
        }
        if (!placed && !record.isNull())
            sections.append(record);
        // The folder belongs to the fixture, not to this call, because QTemporaryDir deletes its
        // files when destroyed and the model may read them after open() returns. Opening another
        // section drops the folder of the one before.
        m_assets = std::make_unique<QTemporaryDir>();
        const QString file = m_assets->filePath(QString(path).remove(QStringLiteral("assets/")));
        // QVERIFY returns without a value when it fails, which is why open() is void. It leaves
        // only this helper: the calling test goes on, already marked as failed.
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(QJsonObject::fromVariantMap({{"sections", sections}})).toJson());
        // Closing flushes what QFile still buffers, so the complete JSON is on disk before the
        // model reads it.
        out.close();
        // The bundle is exchanged on the installed context and before start(), because the model
        // looks the stage file up from there on.
        AppContext::current().assets = std::make_shared<pw::AssetBundle>(m_assets->path());

        m.setStageId(stage);
        m.setSectionId(id);
        m.setDisplayTitle(title);
        m.start();
        // Loading ends with the record. The read state can arrive later, so tests that need
        // isLast() or isRead() wait for those separately.
        QTRY_VERIFY(!m.loading());
    }

    std::unique_ptr<QTemporaryDir> m_assets;
    std::unique_ptr<pw::Services> m_services;

  private Q_SLOTS:
    void init()
    {
        const auto ctx = AppContext::makeLocal();
        AppContext::install(ctx);
        m_services = std::make_unique<pw::Services>(ctx);
        // A stored empty address means offline, whereas an absent one would stand for the default
        // server.
        QVERIFY(AppContext::current().prefs->setValue("api_base_url", QString()));
        // The parser is set on the class, not on one model, so the throwing parser of
        // parseFailureLogsFiveLines would otherwise stay in force for the tests after it.
        SectionDetailModel::setParserForTests({});
    }

    void lastNumberedSection_data()
    {
        QTest::addColumn<QStringList>("fileIds");
        QTest::addColumn<QString>("sectionId");
        QTest::addColumn<bool>("last");
        // The last id of numbered form decides, not the last record: 3.xingzhe and zhu at the end
        // are passed over, which leaves 3.2.
        const QStringList stage3{"3.1", "3.2", "3.xingzhe", "zhu"};
        QTest::newRow("3.2 is last") << stage3 << "3.2" << true;
        QTest::newRow("3.1 is not") << stage3 << "3.1" << false;
        QTest::newRow("walker's notes never") << stage3 << "3.xingzhe" << false;
        QTest::newRow("stopover never") << stage3 << "zhu" << false;
        // 3.1 is last because it stands last in the file, although 3.3 is the larger number.
        QTest::newRow("file order, not number order") << QStringList{"3.3", "3.1"} << "3.1" << true;
        // The whole id has to have the numbered form. Both 3.2a and 3.2 with a trailing space fail
        // that, so 3.1 remains the last one.
        QTest::newRow("a near form does not count") << QStringList{"3.1", "3.2a", "3.2 "} << "3.1" << true;
        QTest::newRow("no numbered ids") << QStringList{"zhu", "a"} << "zhu" << false;
        QTest::newRow("no sections") << QStringList{} << "" << false;
    }
    void lastNumberedSection()
    {
        QFETCH(QStringList, fileIds);
        QFETCH(QString, sectionId);
        QFETCH(bool, last);
        QCOMPARE(SectionDetailModel::isLastNumberedSection(stageFile(fileIds), sectionId), last);
    }

    void lastIgnoresRecordsOfOtherShapes()
    {
        // A bare string, a null and an object without an id are passed over, so 3.1 is still the
        // last. When "sections" is not a list at all there is no last section, and even 3.1 gives
        // false.
        const auto stage =
            pw::StageFile::fromJson({{"sections", QJsonArray{QJsonObject{{"id", "3.1"}}, QString("3.2"), QJsonValue(),
                                                             QJsonObject{{"title", "无号"}}}}});
        QVERIFY(SectionDetailModel::isLastNumberedSection(stage, "3.1"));
        QVERIFY(
            !SectionDetailModel::isLastNumberedSection(pw::StageFile::fromJson({{"sections", "not a list"}}), "3.1"));
    }

    void readMarkLabels()
    {
        // The first argument tells whether the section is read, the second whether it is the last
        // of its stage. The last one is worded for the whole stage instead of the single section.
        QCOMPARE(SectionDetailModel::readMarkLabel(false, false), QStringLiteral("这一里路，我走完了"));
        QCOMPARE(SectionDetailModel::readMarkLabel(true, false), QStringLiteral("这一里路，已经走完"));
        QCOMPARE(SectionDetailModel::readMarkLabel(false, true), QStringLiteral("标记这一程已经读完"));
        QCOMPARE(SectionDetailModel::readMarkLabel(true, true), QStringLiteral("这一程已经读完"));
    }

    void stopoverIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("stopover");
        QTest::newRow("zhu") << "zhu" << true;
        QTest::newRow("_zhu") << "3_zhu" << true;
        QTest::newRow("驻足") << "驻足" << true;
        QTest::newRow("contains 驻足") << "第3程驻足" << true;
        // The rows from here on are refused: zhu2 shows that starting with zhu is not enough, and
        // Zhu that case matters.
        QTest::newRow("3.9") << "3.9" << false;
        QTest::newRow("zhu2") << "zhu2" << false;
        QTest::newRow("Zhu") << "Zhu" << false;
    }
    void stopoverIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, stopover);
        QCOMPARE(SectionDetailModel::isStopoverId(id), stopover);
    }

    void headingText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("heading");
        // The subtitle gets its full-width brackets from the model, while the pin before the
        // location is part of the stored text and is kept as it came. Empty parts vanish together
        // with their line break, so no blank line is left in the heading.
        QTest::newRow("all") << "都属耶和华"
                             << "小组共读"
                             << "📍 老城"
                             << "都属耶和华\n（小组共读）\n📍 老城";
        QTest::newRow("no subtitle") << "都属耶和华"
                                     << ""
                                     << "老城"
                                     << "都属耶和华\n老城";
        QTest::newRow("only location") << ""
                                       << ""
                                       << "老城"
                                       << "老城";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "";
    }
    void headingText()
    {
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, location);
        QFETCH(QString, heading);
        QCOMPARE(SectionDetailModel::headingFor(title, subtitle, location), heading);
    }

    void pageKinds_data()
    {
        QTest::addColumn<QString>("sectionId");
        QTest::addColumn<QVariant>("record");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("hasCards");
        QTest::addColumn<bool>("showRaw");
        // Both markers have text below them, so this content yields cards. The 3.9 row uses it to
        // show that the id settles the page kind even when the title contains 驻足.
        const QString marked = "第3程 · 第1里\n🔦核心视角\n持守本分\n💡路上的灯\n📖 诗篇 23:1 “耶和华是我的牧者”";
        // The two missing rows differ in what open() does: a null record takes section 3.1 out of
        // the file, while the text is put in its place and has no id by which it could be found.
        QTest::newRow("no record") << "3.1" << QVariant() << "missing" << false << false;
        QTest::newRow("not an object") << "3.1" << QVariant("文字") << "missing" << false << false;
        QTest::newRow("empty content") << "3.1" << QVariant(QVariantMap{{"id", "3.1"}}) << "empty" << false << false;
        QTest::newRow("stopover by record id")
            << "zhu" << QVariant(QVariantMap{{"id", "zhu"}, {"content", "安静"}}) << "stopover" << false << false;
        QTest::newRow("stopover by given id when the record has none")
            << "驻足" << QVariant(QVariantMap{{"title", "驻足"}, {"content", "安静"}}) << "stopover" << false << false;
        QTest::newRow("title with 驻足 but id 3.9 is a numbered page")
            << "3.9" << QVariant(QVariantMap{{"id", "3.9"}, {"title", "第3程驻足"}, {"content", marked}}) << "section"
            << true << false;
        QTest::newRow("no marker: heading and read mark only")
            << "3.1" << QVariant(QVariantMap{{"id", "3.1"}, {"content", "只有正文，没有任何标记。"}}) << "section"
            << false << false;
        // In this row and the next the text ends at the marker line, so no card can be made. What
        // stands before the marker then decides: the bracketed line counts as body and brings up
        // the raw card, the plain opening line counts as lead and does not.
        QTest::newRow("markers without blocks, body before them: raw card")
            << "3.1" << QVariant(QVariantMap{{"id", "3.1"}, {"content", "（小组共读）\n🔦核心视角"}}) << "section"
            << false << true;
        QTest::newRow("markers without blocks, only lead before them: no raw card")
            << "3.1" << QVariant(QVariantMap{{"id", "3.1"}, {"content", "开场白\n🔦核心视角"}}) << "section" << false
            << false;
    }
    void pageKinds()
    {
        QFETCH(QString, sectionId);
        QFETCH(QVariant, record);
        QFETCH(QString, page);
        QFETCH(bool, hasCards);
        QFETCH(bool, showRaw);
        SectionDetailModel m;
        m.setServices(m_services.get());
        // The page already reads as loading before start() is called, so a view bound early does
        // not take it for empty or missing.
        QCOMPARE(m.page(), QStringLiteral("loading"));
        open(m, "stage_03", sectionId, record);
        QCOMPARE(m.page(), page);
        QVERIFY(!m.loading());
        QCOMPARE(!m.cards().isEmpty(), hasCards);
        QCOMPARE(m.showRaw(), showRaw);
    }

    void headingUsesRecordWithDisplayTitleFallback()
    {
        SectionDetailModel m;
        m.setServices(m_services.get());
        // The record has no title, so the display title steps in unchanged, its "3.1里" prefix
        // included.
        open(m, "stage_03", "3.1",
             QVariantMap{{"id", "3.1"}, {"subtitle", "共读"}, {"location", "老城"}, {"content", "正文"}},
             "3.1里 都属耶和华");
        QCOMPARE(m.headingText(), QStringLiteral("3.1里 都属耶和华\n（共读）\n老城"));
        QVERIFY(m.hasSubtitle());
        QCOMPARE(m.subtitle(), QStringLiteral("共读"));
        SectionDetailModel n;
        n.setServices(m_services.get());
        // Here the record has a title of its own, which wins over the default display title of
        // open(). A null subtitle counts as none and leaves no empty brackets.
        open(n, "stage_03", "3.1",
             QVariantMap{{"id", "3.1"}, {"title", "都属耶和华"}, {"subtitle", QVariant()}, {"content", "正文"}});
        QCOMPARE(n.headingText(), QStringLiteral("都属耶和华"));
        QVERIFY(!n.hasSubtitle());
    }

    // The 🔦 card of stage 9 opens with the stage's perspective name.
    void cardsCarryTheStagePerspective()
    {
        SectionDetailModel m;
        m.setServices(m_services.get());
        // The content given here has no perspective name in it, so the bracketed 管家 and the blank
        // line after it must be added by the model from the stage id.
        open(m, "stage_09", "9.1", QVariantMap{{"id", "9.1"}, {"content", "🔦核心视角\n持守本分"}});
        QCOMPARE(m.cards().size(), 1);
        const pw::BlockCardData card = m.cards().constFirst();
        QCOMPARE(card.icon, QStringLiteral("🔦"));
        QVERIFY(card.content.startsWith(QStringLiteral("【管家】\n\n")));
    }

    void parseFailureLogsFiveLines()
    {
        SectionDetailModel::setParserForTests(
            [](const QString &) -> pw::ParsedSection { throw std::runtime_error("unexpected marker"); });
        // The text is 5000 single QChars that cycle through seven characters, so a preview
        // starting at the wrong place would differ from left(200), and the logged length can be
        // checked exactly.
        QString content;
        for (int i = 0; i < 5000; ++i)
            content.append(QChar(u'甲' + i % 7));
        g_debugLines.clear();
        g_previous = qInstallMessageHandler(captureDebug);
        SectionDetailModel m;
        m.setServices(m_services.get());
        open(m, "stage_03", "3.1", QVariantMap{{"id", "3.1"}, {"content", content}});
        // The earlier handler is put back before the comparisons, because a failing QCOMPARE
        // returns at once and would leave the capture installed for later tests.
        qInstallMessageHandler(g_previous);

        QCOMPARE(m.page(), QStringLiteral("error"));
        QCOMPARE(m.errorText(), QStringLiteral("解析错误: unexpected marker"));
        // Other debug output may come before the report, so its first line is searched for. The
        // other four must then follow directly, in this order.
        const qsizetype at = g_debugLines.indexOf("=== PARSE ERROR ===");
        QVERIFY(at >= 0);
        QVERIFY(g_debugLines.size() >= at + 5);
        QCOMPARE(g_debugLines.at(at + 1), QStringLiteral("Error: unexpected marker"));
        QVERIFY(g_debugLines.at(at + 2).startsWith(QStringLiteral("Stack: ")));
        QCOMPARE(g_debugLines.at(at + 3), QStringLiteral("Content length: 5000"));
        QCOMPARE(g_debugLines.at(at + 4), QStringLiteral("Content preview: ") + content.left(200));

        // Shorter content: the preview is all of it.
        g_debugLines.clear();
        g_previous = qInstallMessageHandler(captureDebug);
        SectionDetailModel s;
        s.setServices(m_services.get());
        open(s, "stage_03", "3.1", QVariantMap{{"id", "3.1"}, {"content", "短"}});
        qInstallMessageHandler(g_previous);
        QVERIFY(g_debugLines.contains(QStringLiteral("Content preview: 短")));
    }

    // An unread section that is not the last, and the last one of stage 3:
    // labels, the mark written, and the message only for the last.
    void markingRead_data()
    {
        // Both rows lean on the bundled stage_03 file, in which open() only swaps one record. Were
        // 3.2 the only section in the file, it would itself be the last and the first row would
        // fail.
        QTest::addColumn<QString>("sectionId");
        QTest::addColumn<bool>("last");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("3.2") << "3.2" << false << "这一里路，我走完了"
                             << "这一里路，已经走完";
        QTest::newRow("3.6 last") << "3.6" << true << "标记这一程已经读完"
                                  << "这一程已经读完";
    }
    void markingRead()
    {
        QFETCH(QString, sectionId);
        QFETCH(bool, last);
        QFETCH(QString, before);
        QFETCH(QString, after);
        SectionDetailModel m;
        m.setServices(m_services.get());
        QSignalSpy messages(&m, &SectionDetailModel::message);
        open(m, "stage_03", sectionId, QVariantMap{{"id", sectionId}, {"content", "🔦核心视角\n甲"}});
        QTRY_COMPARE(m.isLast(), last);
        QVERIFY(!m.isRead());
        QCOMPARE(m.readMarkText(), before);

        m.markCurrentRead();
        QTRY_VERIFY(m.isRead());
        QCOMPARE(m.readMarkText(), after);
        // The mark must be in the stored read map as well, not just in the model's own flag.
        QVERIFY(pw::AccessService::readMapNow().contains(pw::ReadMap::keyFor("stage_03", sectionId)));
        // There is no wait here, so the closing message has to be sent no later than isRead()
        // turns true.
        QCOMPARE(messages.count(), last ? 1 : 0);
        if (last)
            QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("这一程已经读完，下一程在等你"));
    }

    void alreadyReadShowsThePill()
    {
        // Written before the model exists, so the read state seen below can only come from the
        // store and not from markCurrentRead().
        QVERIFY(QCoro::waitFor(pw::AccessService::_markReadLocal("stage_03", "3.1")));
        SectionDetailModel m;
        m.setServices(m_services.get());
        open(m, "stage_03", "3.1", QVariantMap{{"id", "3.1"}, {"content", "正文"}});
        QTRY_VERIFY(m.isRead());
        QCOMPARE(m.readMarkText(), QStringLiteral("这一里路，已经走完"));
    }

    // Without a stage file there is no record to show and no last section.
    void missingStageFileLeavesLastFalse()
    {
        SectionDetailModel m;
        m.setServices(m_services.get());
        QSignalSpy state(&m, &SectionDetailModel::readStateChanged);
        // Once for the record, once for the read state.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error loading JSON: "));
        // QTest fails a test whose announced message never comes, so the two entries also demand
        // that the file is tried twice.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error loading JSON: "));
        // The ids are set by hand because open() would write a stage file even for a null record.
        m.setStageId("stage_77");
        m.setSectionId("77.1");
        m.start();
        // isLast() could be false merely because no answer has come yet, so the signal is awaited
        // before it is checked.
        QTRY_VERIFY(state.count() > 0);
        QTRY_VERIFY(!m.loading());
        QVERIFY(!m.isLast());
        QCOMPARE(m.page(), QStringLiteral("missing"));
    }

    void progress_data()
    {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<qreal>("extent");
        QTest::addColumn<qreal>("progress");
        // Progress is offset divided by extent, held between 0 and 1: 130 of 100 gives 1, and -20
        // of 100 gives 0. An extent of zero or less leaves the earlier value standing, which is
        // the 0.25 in the last two rows.
        QTest::newRow("half") << 50.0 << 100.0 << 0.5;
        QTest::newRow("end") << 100.0 << 100.0 << 1.0;
        QTest::newRow("beyond the end") << 130.0 << 100.0 << 1.0;
        QTest::newRow("pulled above the top") << -20.0 << 100.0 << 0.0;
        QTest::newRow("fits the window: ignored") << 20.0 << 0.0 << 0.25;
        QTest::newRow("negative extent: ignored") << 20.0 << -5.0 << 0.25;
    }
    void progress()
    {
        QFETCH(qreal, offset);
        QFETCH(qreal, extent);
        QFETCH(qreal, progress);
        SectionDetailModel m;
        m.setServices(m_services.get());
        QCOMPARE(m.progress(), 0.0);
        // Sets 25 / 100 = 0.25 first, so that an ignored update can be told from one that resets
        // progress to 0.
        m.updateProgress(25, 100);
        m.updateProgress(offset, extent);
        QCOMPARE(m.progress(), progress);
    }
};

QTEST_GUILESS_MAIN(TestSectionDetailModel)
#include "tst_section_detail_model.moc"
