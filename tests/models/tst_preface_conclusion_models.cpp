/*
 * Checks how the preface and conclusion models turn a JSON asset into what their screens show, and
 * what remains when the file is absent or malformed. init() installs a context on the bundled
 * assets; a test that needs its own files calls useAssets(), which writes them to a temporary
 * folder and swaps in a new context and services. load() then starts either model and waits for
 * it, so use() or useAssets() has to come before it. The style table and the fixed texts are
 * static and need no loading.
 */
#include "models/conclusion_screen_model.h"
#include "models/preface_screen_model.h"
#include "platform/app_context.h"
#include "shell/services.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using pw::AppContext;
using pw::BookPartData;
using pw::ConclusionScreenModel;
using pw::PrefaceScreenModel;
using pw::PrefaceSectionData;

// The preface and conclusion screens' state, against the bundled handbook and
// against asset folders holding hand-made files.
class TestPrefaceConclusionModels : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<pw::Services> m_services;

    // Installs a context whose asset folder holds `files` (asset path -> text).
    void useAssets(const QMap<QString, QByteArray> &files)
    {
        // Kept as a member because the models read the files after this helper has returned.
        m_dir = std::make_unique<QTemporaryDir>();
        // Only "data" is created, and QFile does not create folders, so every key in `files` must
        // lie directly under "assets/data/".
        QDir(m_dir->path()).mkpath("data");
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
            // Drops the 7 characters of "assets/": "assets/data/preface.json" is written to
            // "data/preface.json" in the folder. The copy is needed because remove() changes the
            // string and the map's key is const.
            QFile f(m_dir->filePath(QString(it.key()).remove(0, 7)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(it.value());
        }
        // The first argument, the data folder, is left empty; the second is the asset folder.
        use(AppContext::makeLocal({}, m_dir->path()));
    }

    // A context and the state owners over it.
    void use(const std::shared_ptr<AppContext> &ctx)
    {
        AppContext::install(ctx);
        // Built after the context is installed and replaced together with it, so the models never
        // get services that belong to an earlier context.
        m_services = std::make_unique<pw::Services>(ctx);
    }

    // A template, so both models go through the same steps. Each must already report loading when
    // constructed, before start(), and the wait ends on success and failure alike.
    template <typename Model> void load(Model &m)
    {
        QVERIFY(m.loading());
        m.setServices(m_services.get());
        m.start();
        QTRY_VERIFY(!m.loading());
    }

  private Q_SLOTS:
    // The default for each test and each data row; useAssets() overrides it.
    void init() { use(AppContext::makeLocal()); }

    // Colours are written as 0xAARRGGBB, all with alpha FF, so opaque: 0xFFD4A574 is red D4, green
    // A5, blue 74. The last three rows expect the fallback style. "near miss" differs from a known
    // id only by a trailing blank, so ids must match exactly, without trimming.
    void prefaceStyleTable_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<uint>("accent");
        QTest::addColumn<uint>("background");
        QTest::newRow("overview") << "核心视角概览"
                                  << "lightbulb" << 0xFFD4A574u << 0xFFFFF8E1u;
        QTest::newRow("structure") << "手册结构"
                                   << "format_list_numbered" << 0xFF8B7355u << 0xFFFFFFFFu;
        QTest::newRow("flow") << "沙龙流程"
                              << "schedule" << 0xFF6B8E6Bu << 0xFFFFFFFFu;
        QTest::newRow("special") << "特别安排"
                                 << "star_outline" << 0xFF8FA8C8u << 0xFFFFFFFFu;
        QTest::newRow("resources") << "资源支持"
                                   << "folder" << 0xFFA898C8u << 0xFFFFFFFFu;
        QTest::newRow("notice") << "注意事项"
                                << "warning_amber" << 0xFFE65100u << 0xFFFFF3E0u;
        QTest::newRow("milestones") << "每里路标"
                                    << "bookmark" << 0xFF6B8E6Bu << 0xFFFFFFFFu;
        QTest::newRow("other id") << "致领路人"
                                  << "article" << 0xFF8B7355u << 0xFFFFFFFFu;
        QTest::newRow("no id") << ""
                               << "article" << 0xFF8B7355u << 0xFFFFFFFFu;
        QTest::newRow("near miss") << "手册结构 "
                                   << "article" << 0xFF8B7355u << 0xFFFFFFFFu;
    }
    void prefaceStyleTable()
    {
        QFETCH(QString, id);
        QFETCH(QString, icon);
        QFETCH(uint, accent);
        QFETCH(uint, background);
        const pw::PrefaceSectionStyle s = PrefaceScreenModel::sectionStyle(id);
        QCOMPARE(s.icon, icon);
        // fromRgba() takes the alpha from the top byte; the QColor constructor for a plain number
        // would ignore it.
        QCOMPARE(s.accent, QColor::fromRgba(accent));
        QCOMPARE(s.background, QColor::fromRgba(background));
    }

    // Pins the shipped preface, so a change to its title, subtitle, opening words or number of
    // sections has to be made here as well. The last section's id is not in the style table and
    // gets the fallback icon.
    void bundledPreface()
    {
        PrefaceScreenModel m;
        load(m);
        QVERIFY(m.hasRecord());
        QCOMPARE(m.title(), QStringLiteral("前言"));
        QVERIFY(m.hasSubtitle());
        QCOMPARE(m.subtitle(), QStringLiteral("一份写给创业者沙龙的同行手册"));
        QVERIFY(m.content().startsWith(QStringLiteral("创业的人")));
        const QList<PrefaceSectionData> sections = m.sections();
        QCOMPARE(sections.size(), 8);
        QCOMPARE(sections.first().icon, QStringLiteral("lightbulb"));
        QCOMPARE(sections.last().id, QStringLiteral("致领路人"));
        QCOMPARE(sections.last().icon, QStringLiteral("article"));
    }

    void prefaceFileFailures_data()
    {
        QTest::addColumn<QByteArray>("text");
        // An empty text stands for no file at all: the test then writes nothing, so a file of zero
        // length is not covered by this row.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{\"title\": ");
        // Valid JSON, but the top level must be an object, so it counts as a failure like the
        // truncated text above.
        QTest::newRow("a list") << QByteArray("[{\"title\": \"x\"}]");
    }
    void prefaceFileFailures()
    {
        QFETCH(QByteArray, text);
        if (text.isEmpty())
            useAssets({});
        else
            useAssets({{"assets/data/preface.json", text}});
        PrefaceScreenModel m;
        load(m);
        // All three failures end the same way: no record, no sections, and the built-in title
        // still shown. A missing conclusion file behaves differently, as that test below shows.
        QVERIFY(!m.hasRecord());
        QCOMPARE(m.title(), QStringLiteral("前言"));
        QVERIFY(!m.hasSubtitle());
        QVERIFY(m.sections().isEmpty());
    }

    void prefaceRecordRules()
    {
        // Six entries, of which three survive: the one with empty content, the one without content
        // and the plain string are dropped. The others keep their order.
        useAssets({{"assets/data/preface.json", R"({
            "subtitle": null,
            "sections": [
                {"id": "沙龙流程", "title": "流程", "content": "先吃饭"},
                {"id": "手册结构", "title": "结构", "content": ""},
                {"id": "特别安排", "title": "没有内容"},
                {"title": "无名", "content": "正文"},
                "not a section",
                {"id": "外来", "content": "只有正文", "title": 5}
            ]})"}});
        PrefaceScreenModel m;
        load(m);
        QVERIFY(m.hasRecord());
        QCOMPARE(m.title(), QStringLiteral("前言"));
        // A null subtitle counts as absent; an empty string does not, as the next test shows.
        QVERIFY(!m.hasSubtitle());
        // No content: no introduction card, the section cards still come.
        QCOMPARE(m.content(), QString());
        const QList<PrefaceSectionData> sections = m.sections();
        QCOMPARE(sections.size(), 3);
        QCOMPARE(sections.at(0).title, QStringLiteral("流程"));
        QCOMPARE(sections.at(0).icon, QStringLiteral("schedule"));
        QCOMPARE(sections.at(1).title, QStringLiteral("无名"));
        // This section has no id, so it takes the fallback accent but is still shown.
        QCOMPARE(sections.at(1).accent, QColor::fromRgba(0xFF8B7355));
        // The title is the number 5. A value of the wrong type becomes an empty string and does
        // not cost the section its place, since its content is valid.
        QCOMPARE(sections.at(2).title, QString());
        QCOMPARE(sections.at(2).icon, QStringLiteral("article"));
    }

    void prefaceSubtitlePresentButEmpty()
    {
        useAssets({{"assets/data/preface.json", R"({"title": "序", "subtitle": ""})"}});
        PrefaceScreenModel m;
        load(m);
        QCOMPARE(m.title(), QStringLiteral("序"));
        // Presence is decided by the key holding a string, not by its length, so hasSubtitle() is
        // true while subtitle() is empty.
        QVERIFY(m.hasSubtitle());
        QCOMPARE(m.subtitle(), QString());
    }

    // Pins the shipped conclusion in the same way: its title, subtitle and single closing must
    // change together with the asset.
    void bundledConclusion()
    {
        ConclusionScreenModel m;
        load(m);
        QVERIFY(m.hasRecord());
        QCOMPARE(m.title(), QStringLiteral("全书结语"));
        QCOMPARE(m.subtitle(), QStringLiteral("回望二十四程，再次出发"));
        QVERIFY(!m.content().isEmpty());
        // "致谢" is not a closing card.
        QCOMPARE(m.closings().size(), 1);
    }

    void conclusionMissingFileKeepsFixedCards()
    {
        useAssets({});
        // Has to be registered before load() triggers the message. QTest also fails the test if
        // the message never comes, so this checks that the loader reports the missing file.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error loading JSON: "));
        ConclusionScreenModel m;
        load(m);
        // The loader yields an empty record: the fixed cards stay, nothing else.
        QVERIFY(m.hasRecord());
        QCOMPARE(m.title(), QStringLiteral("全书结语"));
        QVERIFY(!m.hasSubtitle());
        QCOMPARE(m.content(), QString());
        QVERIFY(m.closings().isEmpty());
    }

    // A section becomes a closing only if its id is exactly "结语" and its content is not empty.
    // Just the content is passed on, not the title, and several closings keep their file order. If
    // "sections" is an object instead of a list, nothing is taken from it, even when that object
    // would qualify as a section.
    void conclusionClosings_data()
    {
        QTest::addColumn<QByteArray>("sections");
        QTest::addColumn<QStringList>("closings");
        QTest::newRow("only 结语")
            << QByteArray(
                   R"([{"id": "致谢", "content": "谢"}, {"id": "结语", "title": "不显示", "content": "愿你有光"}])")
            << QStringList{"愿你有光"};
        QTest::newRow("结语 without content")
            << QByteArray(R"([{"id": "结语", "content": ""}, {"id": "致谢", "content": "谢"}])") << QStringList{};
        QTest::newRow("missing id") << QByteArray(R"([{"content": "无名"}])") << QStringList{};
        QTest::newRow("two closings") << QByteArray(
                                             R"([{"id": "结语", "content": "一"}, {"id": "结语", "content": "二"}])")
                                      << QStringList{"一", "二"};
        QTest::newRow("not a list") << QByteArray(R"({"id": "结语", "content": "一"})") << QStringList{};
    }
    void conclusionClosings()
    {
        QFETCH(QByteArray, sections);
        QFETCH(QStringList, closings);
        // The row's bytes are pasted in unquoted, so they must be valid JSON themselves. The null
        // title makes every row also check that the default title is used.
        useAssets({{"assets/data/conclusion.json", "{\"title\": null, \"sections\": " + sections + "}"}});
        ConclusionScreenModel m;
        load(m);
        QCOMPARE(m.title(), QStringLiteral("全书结语"));
        QCOMPARE(m.closings(), closings);
    }

    void conclusionFixedTexts()
    {
        const QString verse = ConclusionScreenModel::verse();
        QVERIFY(verse.startsWith(u'"'));
        QVERIFY(verse.endsWith(u'"'));
        // Takes off the one quotation mark at each end: start at 1, and keep the size less 2.
        QCOMPARE(verse.mid(1, verse.size() - 2),
                 QStringLiteral(
                     "你们是世上的光……你们的光也当这样照在人前，叫他们看见你们的好行为，便将荣耀归给你们在天上的父。"));
        QCOMPARE(ConclusionScreenModel::verseReference(), QStringLiteral("（马太福音5:14-16）"));
        // split() keeps empty parts, so the blank line in the blessing appears as the fifth of six
        // entries.
        const QStringList lines = ConclusionScreenModel::blessing().split(u'\n');
        QCOMPARE(lines, (QStringList{"步履不停，心中有光，", "在商业的战场上，", "留下的不只是利润，",
                                     "更是恩典的痕迹。", "", "Pathwend，我们慢慢建城，慢慢长成。"}));
        const QList<BookPartData> rows = ConclusionScreenModel::mapRows();
        // Comes before the at() calls below, which need the index to exist. Rows count from 0, so
        // at(2) is the third part and at(4) the last.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(2).label, QStringLiteral("第三部分"));
        QCOMPARE(rows.at(2).name, QStringLiteral("持家与守护"));
        QCOMPARE(rows.at(2).stages, QStringLiteral("第十一至十四程"));
        QCOMPARE(rows.at(2).color, QColor::fromRgba(0xFFC9B896));
        QCOMPARE(rows.at(4).stages, QStringLiteral("第二十至二十四程"));
    }
};

// Runs the tests on a QCoreApplication: there is an event loop for the waits but no window system
// is needed. The .moc include after it is required because the Q_OBJECT class is defined in a
// .cpp.
QTEST_GUILESS_MAIN(TestPrefaceConclusionModels)
#include "tst_preface_conclusion_models.moc"
