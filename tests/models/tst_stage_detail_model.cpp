/*
 * Checks how a stage's entry in the table of contents and the sections of its file turn into the
 * detail page. Most tests feed small JSON records straight to the model's static builders and
 * compare the texts, order and colours they return. The last three run a whole model: an index is
 * handed to the services, the model gets its services and stage id, start() is called, and the
 * test waits for loading to end. Those use bundled stage files, or a stage that has none, together
 * with read marks written through AccessService.
 */
#include "models/home_page_model.h"
#include "models/stage_detail_model.h"
#include "platform/app_context.h"
#include "progress/access_service.h"
#include "shell/services.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using pw::AppContext;
using pw::StageDetailModel;

namespace {

// A null argument leaves its key out of the record, while an empty but non-null string is written
// as an empty value. Tests of missing keys depend on that difference, so pass QString() and not ""
// to omit a field.
QJsonObject sectionJson(const QString &id, const QString &title = {}, const QString &content = {})
{
    QJsonObject s;
    if (!id.isNull())
        s.insert("id", id);
    if (!title.isNull())
        s.insert("title", title);
    if (!content.isNull())
        s.insert("content", content);
    return s;
}

// Goes through fromJson, so a key left out here is handled as it would be in a record read from a
// file.
pw::SectionRecord section(const QString &id, const QString &title = {}, const QString &content = {})
{
    return pw::SectionRecord::fromJson(sectionJson(id, title, content));
}

pw::StageFile stageFile(const QList<QJsonObject> &sections)
{
    QJsonArray list;
    for (const auto &s : sections)
        list.append(s);
    return pw::StageFile::fromJson({{"sections", list}});
}

// A table of contents holding `entries`, for the model to look its stage up in.
QCoro::Task<pw::TableOfContents> indexOf(QJsonArray entries)
{
    // The array is taken by value so that the coroutine owns its copy for as long as it runs.
    co_return pw::TableOfContents::fromJson({{"stages", entries}});
}

void useIndex(pw::Services &services, const QJsonArray &entries)
{
    // The loader captures a copy because it is called later, when the temporary array given by the
    // test is gone.
    services.setIndexLoader([entries] { return indexOf(entries); });
}

pw::TocEntry entryOf(const QJsonObject &entry) { return pw::TocEntry::fromJson(entry); }

QStringList ids(const QList<pw::SectionRecord> &records)
{
    QStringList out;
    for (const auto &r : records)
        out << r.id.text();
    return out;
}

} // namespace

// The services are rebuilt for each test, on a new local context, so an index loader set by one
// test does not reach the next.
class TestStageDetailModel : public QObject
{
    Q_OBJECT
    std::unique_ptr<pw::Services> m_services;

  private Q_SLOTS:
    void init()
    {
        const auto ctx = AppContext::makeLocal();
        AppContext::install(ctx);
        m_services = std::make_unique<pw::Services>(ctx);
        // Written through current(), so the context has to be installed before this line.
        QVERIFY(AppContext::current().prefs->setValue("api_base_url", QString()));
    }

    // Perspective and introduction come from the stage entry, or else from the
    // first section's text; only when the first record is a numbered section.
    void perspectiveAndIntroduction_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QVariant>("perspective"); // invalid: none
        QTest::addColumn<QVariant>("introduction");

        // One text with both parts: the perspective line, a blank line, one line of introduction,
        // a blank line, then the 📍 that closes the introduction.
        const QString text = "第1程 · 第1里\n核心视角：持守本分\n\n这是引言的一行。\n\n📍 老城\n正文";
        QTest::newRow("from the text, ending before 📍 block")
            << QJsonObject{} << "1.1" << text << QVariant("持守本分") << QVariant("这是引言的一行。");
        QTest::newRow("entry wins") << QJsonObject{{"stage_persp", "甲"}, {"intro", "乙"}} << "1.1" << text
                                    << QVariant("甲") << QVariant("乙");
        // An empty entry text counts as missing, so it does not blank out what the section's text
        // provides.
        QTest::newRow("empty entry texts fall back to the text")
            << QJsonObject{{"stage_persp", ""}, {"intro", ""}} << "1.1" << text << QVariant("持守本分")
            << QVariant("这是引言的一行。");
        QTest::newRow("entry values that are not text fall back")
            << QJsonObject{{"stage_persp", 7}, {"intro", QJsonArray{}}} << "1.1" << text << QVariant("持守本分")
            << QVariant("这是引言的一行。");
        QTest::newRow("ascii colon, intro ends before 📍路上的灯") << QJsonObject{} << "1.1"
                                                                  << "核心视角: 看见\n\n一行引言📍路上的灯\n"
                                                                  << QVariant("看见") << QVariant("一行引言");
        // The match skips the line break and the two spaces after the colon, so the next line
        // becomes the perspective. No 📍 follows, hence no introduction.
        QTest::newRow("white space after the colon runs across the line break") << QJsonObject{} << "1.1"
                                                                                << "核心视角：\n  下一行\n"
                                                                                << QVariant("下一行") << QVariant();
        QTest::newRow("perspective at the very end") << QJsonObject{} << "1.1"
                                                     << "核心视角：末尾" << QVariant("末尾") << QVariant();
        // Only a single line may stand between the perspective and the 📍. With two lines the
        // introduction is dropped rather than cut short; the perspective is still found.
        QTest::newRow("a two-line introduction does not match")
            << QJsonObject{} << "1.1"
            << "核心视角：甲\n\n第一行\n第二行\n\n📍 地点" << QVariant("甲") << QVariant();
        QTest::newRow("no perspective line") << QJsonObject{} << "1.1"
                                             << "只是正文\n\n📍 地点" << QVariant() << QVariant();
        QTest::newRow("first record is the stopover: neither, even from the entry")
            << QJsonObject{{"stage_persp", "甲"}, {"intro", "乙"}} << "zhu" << text << QVariant() << QVariant();
    }
    void perspectiveAndIntroduction()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(QString, firstId);
        QFETCH(QString, content);
        QFETCH(QVariant, perspective);
        QFETCH(QVariant, introduction);
        // The second section has a perspective line of its own, 别处, which no row expects. A
        // builder that searched past the first section would fail the row without a perspective
        // line.
        const auto built = StageDetailModel::_buildContent(
            entryOf(entry),
            stageFile({sectionJson(firstId, "一", content), sectionJson("1.2", "二", "核心视角：别处")}));
        // QCOMPARE leaves the test on a mismatch, so the dereference below is reached only when
        // there is a value.
        QCOMPARE(built.perspective.has_value(), perspective.isValid());
        if (perspective.isValid())
            QCOMPARE(*built.perspective, perspective.toString());
        QCOMPARE(built.introduction.has_value(), introduction.isValid());
        if (introduction.isValid())
            QCOMPARE(*built.introduction, introduction.toString());
    }

    void stopoverDetection_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<bool>("stopover");
        // The id zhu has to match whole and in lower case, as the zhu2 and ZHU rows show, whereas
        // 驻足 may stand anywhere in the id or the title.
        QTest::newRow("id zhu") << sectionJson("zhu", "回望") << true;
        QTest::newRow("id containing 驻足") << sectionJson("3驻足", "回望") << true;
        QTest::newRow("title containing 驻足") << sectionJson("3.9", "第3程驻足") << true;
        QTest::newRow("id zhu2") << sectionJson("zhu2", "回望") << false;
        QTest::newRow("id ZHU") << sectionJson("ZHU", "回望") << false;
        QTest::newRow("numbered") << sectionJson("3.1", "都属耶和华") << false;
        QTest::newRow("no keys") << QJsonObject{} << false;
    }
    void stopoverDetection()
    {
        QFETCH(QJsonObject, record);
        QFETCH(bool, stopover);
        QCOMPARE(StageDetailModel::isStopoverRecord(pw::SectionRecord::fromJson(record)), stopover);
    }

    void walkersNotesGoLastInStableOrder_data()
    {
        QTest::addColumn<QStringList>("fileIds");
        QTest::addColumn<QStringList>("gridIds");
        QTest::newRow("3.xingzhe among the sections")
            << QStringList{"3.1", "3.2", "3.xingzhe", "3.3"} << QStringList{"3.1", "3.2", "3.3", "3.xingzhe"};
        // The notes are recognised by xingzhe inside the id, whatever its case or prefix. Both
        // move behind 3.1 and 3.2, and 3.XingZhe stays ahead of a_xingzhe as in the file.
        QTest::newRow("any letter case, two notes keep their order")
            << QStringList{"3.XingZhe", "3.1", "a_xingzhe", "3.2"}
            << QStringList{"3.1", "3.2", "3.XingZhe", "a_xingzhe"};
        QTest::newRow("stopover is not in the grid") << QStringList{"3.1", "zhu", "3.2"} << QStringList{"3.1", "3.2"};
    }
    void walkersNotesGoLastInStableOrder()
    {
        QFETCH(QStringList, fileIds);
        QFETCH(QStringList, gridIds);
        QList<QJsonObject> records;
        for (const auto &id : fileIds)
            records << sectionJson(id, "标题");
        // The records share one neutral title, so the id alone decides where a card goes.
        QCOMPARE(ids(StageDetailModel::_buildContent({}, stageFile(records)).numbered), gridIds);
    }

    void walkersNotesByTitle()
    {
        // The id 9 gives no hint of walker's notes; the title 行者须知 is what sends this first record
        // to the end.
        const auto built = StageDetailModel::_buildContent(
            {}, stageFile({sectionJson("9", "行者须知"), sectionJson("3.1", "一"), sectionJson("3.2", "二")}));
        QCOMPARE(ids(built.numbered), (QStringList{"3.1", "3.2", "9"}));
    }

    void derivedStopover_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QVariant>("title"); // invalid: no stopover
        QTest::addColumn<QString>("textStart");
        // The derived text starts at the stopover heading, dropping what comes before it, and the
        // title is what follows the bar on that line.
        QTest::newRow("full-width bar with stage")
            << "……\n第3程驻足｜静默与回望\n安静地坐一会儿" << QVariant("静默与回望") << "第3程驻足｜静默与回望\n安静";
        // The title is trimmed to 停一停, but the content keeps the spaces around it as written.
        QTest::newRow("ascii bar, no stage") << "前文\n驻足|  停一停  \n后文" << QVariant("停一停") << "驻足|  停一停";
        QTest::newRow("bar at the very end: default title") << "前文\n驻足｜" << QVariant("驻足") << "驻足｜";
        // The word 驻足 alone is not enough: without a bar after it there is no stopover.
        QTest::newRow("no bar") << "前文\n驻足 停一停" << QVariant() << "";
        QTest::newRow("nothing") << "" << QVariant() << "";
    }
    void derivedStopover()
    {
        QFETCH(QString, content);
        QFETCH(QVariant, title);
        QFETCH(QString, textStart);
        const auto stay = StageDetailModel::deriveStopover(content);
        QCOMPARE(stay.has_value(), title.isValid());
        // Rows that expect no stopover end here, as there is no record to look into.
        if (!stay)
            return;
        // A derived stopover takes the id 驻足, not the zhu used by records in a file, so the id
        // tells the two apart.
        QCOMPARE(stay->id.text(), QStringLiteral("驻足"));
        QCOMPARE(stay->title.text(), title.toString());
        QCOMPARE(stay->subtitle.text(), QString());
        QVERIFY2(stay->content.text().startsWith(textStart), qPrintable(stay->content.text()));
    }

    void stopoverIsDerivedFromTheLastCardOnlyWithoutOne()
    {
        const QString tail = "注意\n第3程驻足｜清点与交还\n安静";
        // Walker's notes are last after ordering: the stopover is sought there.
        auto built = StageDetailModel::_buildContent(
            {}, stageFile({sectionJson("3.1", "一", "第3程驻足｜不是这里"), sectionJson("3.xingzhe", "行者须知", tail),
                           sectionJson("3.2", "二", "正文")}));
        // The file order is 3.1, 3.xingzhe, 3.2, and the notes move to the end. The title must
        // come from their text: taking the first card would give 不是这里, and taking the file's last
        // record would give no stopover at all.
        QVERIFY(built.stopover);
        QCOMPARE(built.stopover->title.text(), QStringLiteral("清点与交还"));
        // The last card keeps its whole text.
        QCOMPARE(built.numbered.constLast().content.text(), tail);

        // A stopover record in the file: nothing derived; a later one replaces an earlier one.
        built = StageDetailModel::_buildContent(
            {}, stageFile({sectionJson("zhu", "早的"), sectionJson("3.1", "一", tail), sectionJson("zhu", "晚的")}));
        // The last card's text would yield 清点与交还 if it were searched; the later of the two zhu
        // records wins instead.
        QCOMPARE(built.stopover->title.text(), QStringLiteral("晚的"));

        // No numbered card: nothing to derive from.
        built = StageDetailModel::_buildContent({}, stageFile({}));
        QVERIFY(!built.stopover);
        QVERIFY(built.numbered.isEmpty());
    }

    void gridGeometry_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("aspect");
        // The limits belong to the narrower layout: 700 still gives two columns and 701 gives
        // three, 900 gives three and 901 gives four.
        QTest::newRow("600") << 600.0 << 2 << 1.05;
        QTest::newRow("700") << 700.0 << 2 << 1.05;
        QTest::newRow("701") << 701.0 << 3 << 1.0;
        QTest::newRow("900") << 900.0 << 3 << 1.0;
        QTest::newRow("901") << 901.0 << 4 << 1.0;
        QTest::newRow("1400") << 1400.0 << 4 << 1.0;
    }
    void gridGeometry()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(qreal, aspect);
        QCOMPARE(StageDetailModel::gridColumns(width), columns);
        // The aspect follows from the number of columns, not from the width: 1.05 for two columns,
        // 1.0 for three or four.
        QCOMPARE(StageDetailModel::cellAspect(columns), aspect);
    }

    void sectionCards()
    {
        // The read ids are passed in, so a card's state depends on whether its id is in this set.
        const QSet<QString> read{"3.2"};
        // Unread: colour by grid place, eight entries round.
        auto card = StageDetailModel::_buildSectionCard(section("3.1", "都属耶和华"), 0, read);
        QCOMPARE(card.read, false);
        QCOMPARE(card.gradientFrom, QColor::fromRgba(0xFFF3E3CE));
        QCOMPARE(card.gradientTo, QColor::fromRgba(0xFFE2C3A3));
        QCOMPARE(card.displayTitle, QStringLiteral("3.1里 都属耶和华"));
        card = StageDetailModel::_buildSectionCard(section("3.1"), 8, read);
        // Place 8 wraps round to the first colour, 8 mod 8 = 0, and place 7 below is the last one
        // before the wrap.
        QCOMPARE(card.gradientFrom, QColor::fromRgba(0xFFF3E3CE));
        card = StageDetailModel::_buildSectionCard(section("3.1"), 7, read);
        QCOMPARE(card.gradientTo, QColor::fromRgba(0xFFC0DDDD));
        // Read: the green gradient whatever the place.
        card = StageDetailModel::_buildSectionCard(section("3.2", "忠心"), 3, read);
        // Being read outranks the place: place 3 would otherwise take its colour from the round of
        // eight.
        QCOMPARE(card.read, true);
        QCOMPARE(card.gradientFrom, QColor::fromRgba(0xFFDCEBD2));
        QCOMPARE(card.gradientTo, QColor::fromRgba(0xFFB5D8A8));
        // No id: the place, counted from 1.
        card = StageDetailModel::_buildSectionCard(section(QString(), "无号"), 4, read);
        // Place 4 counts from 0, so the card without an id becomes 5, and the same number goes
        // into its display title.
        QCOMPARE(card.id, QStringLiteral("5"));
        QCOMPARE(card.displayTitle, QStringLiteral("5里 无号"));
        QCOMPARE(card.subtitle, QString());
        QCOMPARE(card.location, QString());
    }

    void stayCard()
    {
        auto stay = StageDetailModel::_buildStayCard(section("zhu", "清点与交还"));
        QCOMPARE(stay.id, QStringLiteral("zhu"));
        QCOMPARE(stay.displayTitle, QStringLiteral("驻足 清点与交还"));
        stay = StageDetailModel::_buildStayCard(pw::SectionRecord::fromJson(QJsonObject{{"content", "x"}}));
        // Without id and title both fall back to 驻足. The display title still puts its own 驻足 in
        // front, which is why the word appears twice below.
        QCOMPARE(stay.id, QStringLiteral("驻足"));
        QCOMPARE(stay.title, QStringLiteral("驻足"));
        QCOMPARE(stay.displayTitle, QStringLiteral("驻足 驻足"));
    }

    void barAndBannerTexts()
    {
        pw::TocEntry entry = entryOf({{"title", "受托的人"}});
        // A missing number leaves its slot empty, so the bar reads 第程 instead of losing the whole
        // prefix.
        QCOMPARE(StageDetailModel::barTitleFor(entry), QStringLiteral("第程 受托的人"));
        QCOMPARE(StageDetailModel::themeLineFor(entry), QString());
        // The theme is a JSON number here and is shown as the text 12.
        entry = entryOf({{"number", 3}, {"title", "受托的人"}, {"subtitle", "托付"}, {"theme", 12}});
        QCOMPARE(StageDetailModel::barTitleFor(entry), QStringLiteral("第3程 受托的人"));
        QCOMPARE(StageDetailModel::barSubtitleFor(entry), QStringLiteral("托付"));
        QCOMPARE(StageDetailModel::themeLineFor(entry), QStringLiteral("主题: 12"));
    }

    // The bundled stage 3 with marks on 3.2 and the stopover, and a mark made
    // while the screen is open that shows once the read ids are reloaded.
    void loadsStageAndReadMarks()
    {
        // The marks are stored before the model exists, so it has to find them when it loads.
        // waitFor() runs the event loop until the coroutine has finished.
        QVERIFY(QCoro::waitFor(pw::AccessService::_markReadLocal("stage_03", "3.2")));
        QVERIFY(QCoro::waitFor(pw::AccessService::_markReadLocal("stage_03", "zhu")));
        // A mark under another stage id: 3.1 must not turn up among this stage's read ids below.
        QVERIFY(QCoro::waitFor(pw::AccessService::_markReadLocal("stage_13", "3.1"))); // another stage

        // The wanted entry comes second, so a model that simply took the first one would show 别的.
        // The number is the string "3", which gives the same 第3程 as a JSON number.
        useIndex(*m_services,
                 {QJsonObject{{"id", "stage_02"}, {"title", "别的"}}, QJsonObject{{"id", "stage_03"},
                                                                                  {"number", "3"},
                                                                                  {"title", "受托的人"},
                                                                                  {"stage_persp", "一切都属于神"},
                                                                                  {"guide", "指引"},
                                                                                  {"privacy_notes", "隐私"}}});
        StageDetailModel m;
        m.setServices(m_services.get());
        m.setStageId("stage_03");
        // Loading is already reported before start(), so the wait below cannot pass on a model
        // that has not begun.
        QVERIFY(m.loading());
        m.start();
        QTRY_VERIFY(!m.loading());
        // The entry looked up by the stage id.
        QCOMPARE(m.title(), QStringLiteral("受托的人"));
        QCOMPARE(m.barTitle(), QStringLiteral("第3程 受托的人"));
        QCOMPARE(m.guide(), QStringLiteral("指引"));
        QCOMPARE(m.privacyNotes(), QStringLiteral("隐私"));
        QVERIFY(m.hasRecord());
        QCOMPARE(m.perspective(), QStringLiteral("一切都属于神"));
        QCOMPARE(m.sectionCountLine(), QStringLiteral("共7里"));
        QVERIFY(m.hasStopover());
        QCOMPARE(m.stopover()->id.text(), QStringLiteral("zhu"));
        QCOMPARE(m.stay().id, QStringLiteral("zhu"));
        // Waited for separately, so the test does not rely on the read ids being there the moment
        // loading ends.
        QTRY_COMPARE(m.readIdList(), (QStringList{"3.2", "zhu"}));

        // Fetches the cards anew on each call, so it sees later changes. An id without a card also
        // gives false, so a negative answer does not prove that the card exists.
        auto readOf = [&](const QString &id) {
            for (const pw::SectionCardData &card : m.sections()) {
                if (card.id == id)
                    return card.read;
            }
            return false;
        };
        QVERIFY(readOf("3.2"));
        QVERIFY(!readOf("3.3"));
        QCOMPARE(m.sections().constLast().id, QStringLiteral("3.xingzhe"));

        // A mark written to the store by anyone (here the progress rules
        // themselves, as a sync or an import would) shows without a reload.
        QSignalSpy changed(&m, &StageDetailModel::sectionsChanged);
        QVERIFY(!readOf("3.3"));
        QVERIFY(QCoro::waitFor(pw::AccessService::_markReadLocal("stage_03", "3.3")));
        // Compared without waiting: the change must have been signalled, exactly once, by the time
        // the mark is stored.
        QCOMPARE(changed.count(), 1);
        QVERIFY(readOf("3.3"));
    }

    // A stage without a file: an empty grid, no banner, no introduction, no
    // stopover; the notes of the entry still show.
    void missingStageFileGivesEmptyPage()
    {
        useIndex(*m_services,
                 {QJsonObject{{"id", "stage_99"}, {"stage_persp", "甲"}, {"intro", "乙"}, {"guide", "指引"}}});
        StageDetailModel m;
        m.setServices(m_services.get());
        m.setStageId("stage_99");
        // Has to be set before start(). The test also fails if this message never comes, so it
        // confirms that loading the file was tried and failed.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error loading JSON: "));
        m.start();
        QTRY_VERIFY(!m.loading());
        // The entry counts as the record, so this holds even though no section file was loaded.
        QVERIFY(m.hasRecord());
        QVERIFY(m.sections().isEmpty());
        // The entry does give a perspective and an introduction, but both need a numbered first
        // section, and here there are no sections.
        QVERIFY(!m.hasPerspective());
        QCOMPARE(m.introduction(), QString());
        QVERIFY(!m.hasStopover());
        QCOMPARE(m.guide(), QStringLiteral("指引"));
        QVERIFY(!StageDetailModel::noticeText().isEmpty());
    }

    // Bundled stages without a stopover record derive one from their last section.
    void bundledStageWithoutStopoverDerivesOne()
    {
        StageDetailModel m;
        m.setServices(m_services.get());
        // The index has to be in place before start() looks the stage up. The entry holds just an
        // id, so the stopover below comes from the stage file alone.
        useIndex(*m_services, {QJsonObject{{"id", "stage_22"}}});
        m.setStageId("stage_22");
        m.start();
        QTRY_VERIFY(!m.loading());
        QVERIFY(m.hasStopover());
        // This id marks the stopover as derived; a record found in the file by its zhu id would
        // keep that id.
        QCOMPARE(m.stay().id, QStringLiteral("驻足"));
        QCOMPARE(m.stay().title, QStringLiteral("转弯处的静默"));
        QCOMPARE(m.stay().displayTitle, QStringLiteral("驻足 转弯处的静默"));
        QVERIFY(m.stopover()->content.text().startsWith("第22程驻足｜转弯处的静默\n"));
    }
};

// QColor is a plain value type that works without a GUI application, so the core event loop is
// enough for these tests.
QTEST_GUILESS_MAIN(TestStageDetailModel)
#include "tst_stage_detail_model.moc"
