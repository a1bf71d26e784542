/*
 * Checks the home page model on two levels. The functions for the grid, card texts, colours, motto
 * and banner are called directly with plain values, without a page. The other tests start a page,
 * which loads the index and the reading progress separately, so they wait on loading() for one and
 * progressReady() for the other. The clock, the stored read map and the index loader have to be in
 * place before start(). Each test begins with a new context and services from init.
 */
#include "models/home_page_model.h"
#include "platform/app_context.h"
#include "shell/services.h"

#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using pw::AppContext;
using pw::HomePageModel;

namespace {

// Turns a wall-clock time in the given zone into epoch milliseconds, so a test can name a local
// hour whatever zone the machine is in.
qint64 localMs(int y, int mo, int d, int h, int mi, const QTimeZone &zone)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), zone).toMSecsSinceEpoch();
}

// Looks the clock up in the installed context at each call; a pointer kept across use() would
// belong to the context before.
pw::TestClock *testClock() { return static_cast<pw::TestClock *>(AppContext::current().clock.get()); }

} // namespace

class TestHomePageModel : public QObject
{
    Q_OBJECT
    std::unique_ptr<pw::Services> m_services;
    // A context and the state owners over it.
    void use(const std::shared_ptr<AppContext> &ctx)
    {
        // Installed first, so that testClock() and the new services work on the same context. A
        // model still holding the old services must be gone by now, as they are destroyed below.
        AppContext::install(ctx);
        m_services = std::make_unique<pw::Services>(ctx);
    }

  private Q_SLOTS:
    void init() { use(AppContext::makeLocal()); }

    // The rows follow one calculation. Up to 700 wide there are 2 columns, up to 900 there are 3,
    // above that 4. The side margin is (width - 760) / 2, but at least 12. A cell's width is what
    // remains after both margins, 32 and gaps of 6, shared among the columns; its height is
    // (height - 400) / rows. The ratio of the two is held between 1.0 and 1.9.
    void gridByWindowSize_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("stages");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("margin");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("aspect");

        // 700 is not above 700: two columns with the narrow margin.
        // cell (700 - 24 - 32 - 6) / 2 = 319; height (1000 - 400) / 12 = 50.
        QTest::newRow("700 wide, 24 stages") << 700.0 << 1000.0 << 24 << 2 << 12.0 << 12 << 1.9;
        // cell (701 - 24 - 32 - 12) / 3 = 211; height (1800 - 400) / 8 = 175.
        QTest::newRow("701 wide, tall") << 701.0 << 1800.0 << 24 << 3 << 12.0 << 8 << 211.0 / 175.0;
        // cell (900 - 140 - 32 - 12) / 3 = 238.667; height (2400 - 400) / 8 = 250: below 1.0.
        QTest::newRow("900 wide, very tall") << 900.0 << 2400.0 << 24 << 3 << 70.0 << 8 << 1.0;
        // cell (901 - 141 - 32 - 18) / 4 = 177.5; height (1000 - 400) / 6 = 100.
        QTest::newRow("901 wide") << 901.0 << 1000.0 << 24 << 4 << 70.5 << 6 << 1.775;
        // 1000 × 800: cell 177.5 over height 66.7 is clamped to 1.9.
        QTest::newRow("1000 x 800") << 1000.0 << 800.0 << 24 << 4 << 120.0 << 6 << 1.9;
        // No stages: the cell height is 130. (1000 - 240 - 32 - 18) / 4 = 177.5.
        QTest::newRow("no stages") << 1000.0 << 800.0 << 0 << 4 << 120.0 << 0 << 177.5 / 130.0;
        // 23 and 25 stages round the rows up.
        QTest::newRow("23 stages") << 1000.0 << 1600.0 << 23 << 4 << 120.0 << 6 << 1.0;
        // 25 stages in 4 columns need 7 rows. The height is (1800 - 400) / 7 = 200, and 177.5 /
        // 200 = 0.89 is raised to 1.0.
        QTest::newRow("25 stages") << 1000.0 << 1800.0 << 25 << 4 << 120.0 << 7 << 1.0;
        // (1000 - 400) / 7 = 85.7 with 25 stages: 177.5 / 85.7 = 2.07 -> 1.9.
        QTest::newRow("25 stages short") << 1000.0 << 1000.0 << 25 << 4 << 120.0 << 7 << 1.9;
        // A window too short for the banner keeps the flattest cells.
        QTest::newRow("shorter than 400") << 800.0 << 300.0 << 24 << 3 << 20.0 << 8 << 1.9;
        // Between 700 and 784 the centring rule would go below the narrow margin.
        QTest::newRow("740 wide") << 740.0 << 1000.0 << 24 << 3 << 12.0 << 8 << 1.9;
        // The margin is (800 - 760) / 2 = 20. The cell is (800 - 40 - 32 - 12) / 3 = 238.7 wide
        // and 600 / 8 = 75 high, so 3.18 is lowered to 1.9.
        QTest::newRow("800 wide") << 800.0 << 1000.0 << 24 << 3 << 20.0 << 8 << 1.9;
    }
    void gridByWindowSize()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, stages);
        QFETCH(int, columns);
        QFETCH(double, margin);
        QFETCH(int, rows);
        QFETCH(double, aspect);
        const pw::HomeGrid g = HomePageModel::gridFor(width, height, stages);
        QCOMPARE(g.columns, columns);
        QCOMPARE(g.sideMargin, margin);
        QCOMPARE(g.rows, rows);
        // Ratios such as 211 / 175 have no exact binary form, hence the small tolerance. The
        // message shows the value computed.
        QVERIFY2(qAbs(g.aspect - aspect) < 1e-9, qPrintable(QString::number(g.aspect)));
        // With no stages there are no rows to divide the height by, so a set cell height is used.
        if (stages == 0)
            QCOMPARE(g.cellHeight, 130.0);
    }

    // The text shows one less than a positive count: 8 gives 7 and 1 gives 0. Zero stays 0. A
    // value that is no whole number is read as 0.
    void stageMeta_data()
    {
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<QString>("perspective");
        QTest::addColumn<QString>("meta");
        QTest::newRow("8, no perspective") << QVariant(8) << ""
                                           << "共7里路";
        QTest::newRow("0") << QVariant(0) << ""
                           << "共0里路";
        QTest::newRow("1") << QVariant(1) << ""
                           << "共0里路";
        // Digits in a string count as a number: "9" is read as 9 and shown as 8. The perspective
        // follows after a dot.
        QTest::newRow("text 9 with perspective") << QVariant("9") << "工作源于托付"
                                                 << "共8里路 · 工作源于托付";
        // JSON has a single number type, so 8.0 is the same as 8, while 8.5 below is no whole
        // number.
        QTest::newRow("whole real number") << QVariant(8.0) << ""
                                           << "共7里路";
        QTest::newRow("text that is no integer") << QVariant("九") << ""
                                                 << "共0里路";
        QTest::newRow("real with a fraction") << QVariant(8.5) << ""
                                              << "共0里路";
        // A count that is missing does not hide the perspective.
        QTest::newRow("missing") << QVariant() << "视角"
                                 << "共0里路 · 视角";
        QTest::newRow("list") << QVariant(QVariantList{1}) << ""
                              << "共0里路";
        // Nothing is taken off a negative count, and it is not raised to zero either.
        QTest::newRow("negative") << QVariant(-3) << ""
                                  << "共-3里路";
    }
    void stageMeta()
    {
        QFETCH(QVariant, count);
        QFETCH(QString, perspective);
        QFETCH(QString, meta);
        // The count goes through a JSON value because that is how it arrives from the handbook's
        // index.
        QCOMPARE(HomePageModel::_stageMeta(pw::RecordField::fromJson(QJsonValue::fromVariant(count)), perspective),
                 meta);
    }

    void stageColours()
    {
        // Positions start at zero, so 0 is the first stage and 23 the last of the 24 pairs.
        auto [a0, b0] = HomePageModel::_getStageColors(0);
        QCOMPARE(a0, QColor::fromRgba(0xFFF3E3CE));
        QCOMPARE(b0, QColor::fromRgba(0xFFE2C3A3));
        auto [a23, b23] = HomePageModel::_getStageColors(23);
        QCOMPARE(a23, QColor::fromRgba(0xFFA8B38F));
        QCOMPARE(b23, QColor::fromRgba(0xFF8AAC66));
        auto [a9, b9] = HomePageModel::_getStageColors(9);
        QCOMPARE(a9, QColor::fromRgba(0xFFE0E9D7));
        QCOMPARE(b9, QColor::fromRgba(0xFFCADDC0));
        // The 25th stage starts the table again.
        QCOMPARE(HomePageModel::_getStageColors(24), HomePageModel::_getStageColors(0));
        // 47 - 24 = 23, so the last pair comes round again as well.
        QCOMPARE(HomePageModel::_getStageColors(47), HomePageModel::_getStageColors(23));
        // The shadow is the second colour at 30 %.
        const pw::StageCardData card = HomePageModel::stageCard({}, 24);
        // rgb() leaves the alpha out, so the colour and its strength are compared separately. 0.3
        // * 255 is 76.5, which rounds to 77.
        const QColor shadow = card.shadow;
        QCOMPARE(shadow.rgb(), b0.rgb());
        QCOMPARE(shadow.alpha(), qRound(0.3 * 255));
    }

    // What an entry lacks is made up from its position. The id becomes position + 1 in two digits
    // and the number position + 1, so position 11 gives "12" and "第12程".
    void stageCardFields_data()
    {
        QTest::addColumn<QVariant>("entry");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("meta");

        QTest::newRow("full entry")
            << QVariant(QVariantMap{
                   {"id", "stage_03"}, {"number", 3}, {"title", "T"}, {"section_count", 8}, {"stage_persp", "P"}})
            << 2 << "stage_03"
            << "第3程"
            << "共7里路 · P";
        QTest::newRow("no id, first") << QVariant(QVariantMap{{"title", "T"}}) << 0 << "01"
                                      << "第1程"
                                      << "共0里路";
        QTest::newRow("no id, twelfth") << QVariant(QVariantMap{}) << 11 << "12"
                                        << "第12程"
                                        << "共0里路";
        // A JSON null counts as a missing field: position 4 gives "05" and "第5程".
        QTest::newRow("null id and number")
            << QVariant(QVariantMap{{"id", QVariant::fromValue(nullptr)}, {"number", QVariant::fromValue(nullptr)}})
            << 4 << "05"
            << "第5程"
            << "共0里路";
        // The number need not be numeric; its text goes into the label as it is. The id still
        // comes from the position.
        QTest::newRow("number as text") << QVariant(QVariantMap{{"number", "十二"}}) << 0 << "01"
                                        << "第十二程"
                                        << "共0里路";
        // A bare string has no fields to read, so the card is built from the position alone, as
        // for an empty object.
        QTest::newRow("entry that is no object") << QVariant("stage") << 6 << "07"
                                                 << "第7程"
                                                 << "共0里路";
    }
    void stageCardFields()
    {
        QFETCH(QVariant, entry);
        QFETCH(int, position);
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QString, meta);
        const QJsonValue json = QJsonValue::fromVariant(entry);
        const pw::StageCardData card = HomePageModel::stageCard(pw::TocEntry::fromJson(json), position);
        QCOMPARE(card.id, id);
        QCOMPARE(card.label, label);
        QCOMPARE(card.meta, meta);
        // The stage screen finds the whole entry again by the id the card opens.
        QJsonArray stages(QJsonArray{json});
        // Puts as many other stages in front as the position says. Without them an entry with no
        // id would stand first, and an id made from its position, such as "12", would not lead to
        // it.
        for (int i = 0; i < position; ++i)
            stages.prepend(QJsonObject{{"id", QStringLiteral("other_%1").arg(i)}});
        const pw::TableOfContents toc = pw::TableOfContents::fromJson({{"stages", stages}});
        QCOMPARE(toc.entry(card.id), std::optional<pw::TocEntry>(pw::TocEntry::fromJson(json)));
    }

    // The rows fit whole days counted from local midnight on 1 January 2026, cut toward zero and
    // brought into 0 to 6 modulo 7. Noon on 31 December is half a day before, which cuts to 0;
    // midnight that day is -1, which gives 6. Noon on 23 December is -8.5, cut to -8, and gives 6
    // too.
    void mottoOfTheDay_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<int>("index");
        // One zone at UTC, one ahead and one behind. The same local time must give the same motto
        // in each, so the day has to be counted in the zone passed in.
        for (const char *zone : {"UTC", "Asia/Shanghai", "America/New_York"}) {
            const QTimeZone tz(zone);
            const auto at = [&](int y, int mo, int d, int h, int mi) {
                return QDateTime(QDate(y, mo, d), QTime(h, mi), tz);
            };
            // The zone goes into the row's name, since the dates repeat for each of the three.
            const QString z = QString::fromLatin1(zone);
            QTest::newRow(qPrintable(z + " 2025-12-30 noon")) << z << at(2025, 12, 30, 12, 0) << 6;
            QTest::newRow(qPrintable(z + " 2025-12-31 noon")) << z << at(2025, 12, 31, 12, 0) << 0;
            QTest::newRow(qPrintable(z + " 2025-12-31 00:00")) << z << at(2025, 12, 31, 0, 0) << 6;
            QTest::newRow(qPrintable(z + " 2026-01-01 00:00")) << z << at(2026, 1, 1, 0, 0) << 0;
            QTest::newRow(qPrintable(z + " 2026-01-01 23:59")) << z << at(2026, 1, 1, 23, 59) << 0;
            QTest::newRow(qPrintable(z + " 2026-01-02")) << z << at(2026, 1, 2, 8, 0) << 1;
            QTest::newRow(qPrintable(z + " 2026-01-08")) << z << at(2026, 1, 8, 8, 0) << 0;
            QTest::newRow(qPrintable(z + " 2025-12-24 noon")) << z << at(2025, 12, 24, 12, 0) << 0;
            QTest::newRow(qPrintable(z + " 2025-12-23 noon")) << z << at(2025, 12, 23, 12, 0) << 6;
        }
    }
    void mottoOfTheDay()
    {
        QFETCH(QString, zone);
        QFETCH(QDateTime, local);
        QFETCH(int, index);
        const QTimeZone tz(zone.toLatin1());
        QCOMPARE(HomePageModel::mottoIndex(local.toMSecsSinceEpoch(), tz), index);

        // progressRecord() takes time and zone from the clock, and must arrive at the same motto
        // as the direct call above.
        pw::TestClock clock(local.toMSecsSinceEpoch(), tz);
        const pw::HomeProgress progress = HomePageModel::progressRecord({}, 0, clock);
        QCOMPARE(progress.verse, HomePageModel::mottos().at(index));
    }

    void mottoList()
    {
        const QStringList &m = HomePageModel::mottos();
        // The expected indexes above run from 0 to 6, so the list has to hold seven. The texts at
        // both ends and in the middle pin its order.
        QCOMPARE(m.size(), 7);
        QCOMPARE(m.at(0), QStringLiteral("不是与别人赛跑，是与自己里面的呼召对齐。"));
        QCOMPARE(m.at(3), QStringLiteral("Pathwend，一程一里，慢慢前行。"));
        QCOMPARE(m.at(6), QStringLiteral("今日所需的力量，今日必不缺席。"));
    }

    void bannerTexts()
    {
        // The values are current stage, streak, weekly count and verse, in that order. Stage 0
        // means nothing has been read yet and gives the texts for setting out.
        const pw::BannerTexts none = HomePageModel::bannerTexts({0, 0, 0, QStringLiteral("v")});
        QCOMPARE(none.stageLine, QStringLiteral("启程"));
        QCOMPARE(none.stageHint, QStringLiteral("今日启程，走向旷野"));
        QCOMPARE(none.streak, QStringLiteral("连续 0 天"));
        QCOMPARE(none.weekly, QStringLiteral("本周已读 0 里"));
        QCOMPARE(none.verse, QStringLiteral("v"));

        // Three different numbers, so that fields in the wrong order would show up in the texts.
        const pw::BannerTexts some = HomePageModel::bannerTexts({5, 2, 3, {}});
        QCOMPARE(some.stageLine, QStringLiteral("第 5 程"));
        QCOMPARE(some.stageHint, QStringLiteral("你读到这里"));
        QCOMPARE(some.streak, QStringLiteral("连续 2 天"));
        QCOMPARE(some.weekly, QStringLiteral("本周已读 3 里"));
    }

    // The page's loads against the bundled handbook and a stored read map.
    void loadsIndexAndProgress()
    {
        const QTimeZone tz("Asia/Shanghai");
        const qint64 now = localMs(2026, 1, 2, 12, 0, tz);
        // The progress load reads the clock, so time and zone are set before the page starts.
        testClock()->setNowMs(now);
        testClock()->setTimeZone(tz);
        const qint64 day = 86400000;
        // Stage 2 today, stage 5 yesterday, an old mark eight days ago.
        QVERIFY(AppContext::current().prefs->setValue(
            "read_map", QStringLiteral("{\"stage_02.2.1\":%1,\"stage_05.5.3\":%2,\"stage_01.1.1\":%3}")
                            .arg(now - 3600000)
                            .arg(now - day)
                            .arg(now - 8 * day)));

        HomePageModel m;
        m.setServices(m_services.get());
        // Both spies are in place before start(), so a signal sent during that call is counted
        // too.
        QSignalSpy index(&m, &HomePageModel::indexChanged);
        QSignalSpy progress(&m, &HomePageModel::progressChanged);
        QVERIFY(m.loading());
        m.start();
        // A second start() must not load again; the signal counts of 1 below would catch it.
        m.start();
        QTRY_VERIFY(!m.loading());
        QTRY_VERIFY(m.progressReady());
        QCOMPARE(index.count(), 1);
        QCOMPARE(progress.count(), 1);

        QVERIFY(!m.failed());
        QCOMPARE(m.title(), QStringLiteral("Pathwend"));
        QCOMPARE(m.subtitle(), QStringLiteral("创业者沙龙 · 信仰与工作同行手册"));
        QCOMPARE(m.version(), QStringLiteral("样本版 2026"));
        QCOMPARE(m.stages().size(), 24);
        QCOMPARE(m.stageCountText(), QStringLiteral("共24程"));
        const pw::StageCardData first = m.stages().first();
        QCOMPARE(first.id, QStringLiteral("stage_01"));
        QCOMPARE(first.label, QStringLiteral("第1程"));
        QCOMPARE(first.title, QStringLiteral("工作的源头"));
        QCOMPARE(first.meta, QStringLiteral("共7里路 · 神是创造主，工作源于祂的创造与托付"));

        // 5 although stage 2 was read later: the latest mark does not pull the current stage back.
        QCOMPARE(m.progress().currentStage, 5);
        // Today and yesterday have a mark and 31 December has none, so the streak is 2.
        QCOMPARE(m.progress().streak, 2);
        // Two of the three marks count; the one from eight days ago lies outside the week.
        QCOMPARE(m.progress().weeklyRead, 2);
        // 2 January 2026 is one day after the first day of the count, hence index 1.
        QCOMPARE(m.progress().verse, HomePageModel::mottos().at(1));
        QCOMPARE(m.banner().stageLine, QStringLiteral("第 5 程"));

        QSignalSpy grid(&m, &HomePageModel::gridChanged);
        m.setAvailableWidth(1000);
        m.setAvailableHeight(736);
        m.setAvailableHeight(736);
        // Width and height each signal once, and setting the same height again does not.
        QCOMPARE(grid.count(), 2);
        QCOMPARE(m.columns(), 4);
        QCOMPARE(m.sideMargin(), 120.0);
        // 24 stages make 6 rows of (736 - 400) / 6 = 56 high, and 177.5 / 56 = 3.17 is lowered to
        // 1.9.
        QCOMPARE(m.cellAspect(), 1.9);
    }

    void missingIndexGivesEmptyPage()
    {
        QTemporaryDir dir;
        // The asset folder is empty, so there is no index to find. That gives an empty page with
        // the default title, not the failed state.
        use(AppContext::makeLocal({}, dir.path()));
        // Has to be announced before the load logs it. The test also fails if the message never
        // comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error loading JSON: "));
        HomePageModel m;
        m.setServices(m_services.get());
        m.start();
        QTRY_VERIFY(!m.loading());
        QVERIFY(!m.failed());
        QCOMPARE(m.title(), QStringLiteral("Pathwend"));
        QCOMPARE(m.subtitle(), QString());
        QCOMPARE(m.version(), QString());
        QCOMPARE(m.stages().size(), 0);
        QCOMPARE(m.stageCountText(), QStringLiteral("共0程"));
        QTRY_VERIFY(m.progressReady());
        QCOMPARE(m.banner().stageLine, QStringLiteral("启程"));
    }

    void indexOfWrongShapes()
    {
        // Fields of the wrong type count as missing: a number as title gives the default title,
        // and text in place of the stage list gives no stages.
        m_services->setIndexLoader([]() -> QCoro::Task<pw::TableOfContents> {
            co_return pw::TableOfContents::fromJson(
                {{"title", 7}, {"subtitle", QJsonValue(QJsonValue::Null)}, {"stages", "none"}});
        });
        HomePageModel m;
        m.setServices(m_services.get());
        m.start();
        QTRY_VERIFY(!m.loading());
        QCOMPARE(m.title(), QStringLiteral("Pathwend"));
        QCOMPARE(m.stages().size(), 0);
    }

    void failedIndexLoadShowsTheError()
    {
        m_services->setIndexLoader([]() -> QCoro::Task<pw::TableOfContents> {
            throw std::runtime_error("disk on fire");
            // Never reached, but a co_return in the body is what makes the lambda a coroutine. The
            // exception then travels inside the task to whoever awaits it, and is not thrown at
            // the call itself.
            co_return pw::TableOfContents{};
        });
        HomePageModel m;
        m.setServices(m_services.get());
        m.start();
        QTRY_VERIFY(!m.loading());
        QVERIFY(m.failed());
        // The exception's own text is shown after a fixed prefix.
        QCOMPARE(m.errorText(), QStringLiteral("加载失败: disk on fire"));
    }

    // A page closed before its index arrives drops the result.
    void loadAfterCloseIsDropped()
    {
        bool finished = false;
        m_services->setIndexLoader([&finished]() -> QCoro::Task<pw::TableOfContents> {
            QTimer timer;
            // Long enough for the load to be still waiting when the page is deleted below.
            timer.start(50);
            co_await timer;
            finished = true;
            co_return pw::TableOfContents::fromJson({{"title", "late"}});
        });
        // On the heap, so that the test decides when the page goes.
        auto *m = new HomePageModel;
        m->setServices(m_services.get());
        m->start();
        QVERIFY(m->loading());
        delete m;
        // Waiting for the loader to finish also keeps the local flag alive for as long as the
        // coroutine refers to it.
        QTRY_VERIFY(finished);
        // The flag is set just before the co_return. A little more event loop lets the result
        // travel on to the point where the deleted page would have received it.
        QTest::qWait(10);
    }
};

QTEST_GUILESS_MAIN(TestHomePageModel)
#include "tst_home_page_model.moc"
