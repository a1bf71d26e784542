import QtQuick
import QtQuick.Controls
import QtTest
import Pathwend

// The "路灯" tab and its detail screen inside the real app, with the clock
// pinned to a weekday or a Sunday.
TestCase {
    id: tc
    name: "Devotional"
    when: windowShown

    Component {
        id: appComponent
        Main { visible: true }
    }

    readonly property double monday: new Date(2026, 11, 14, 10, 0, 0).getTime()
    readonly property double sunday: new Date(2026, 11, 20, 10, 0, 0).getTime()

    function init() {
        testSupport.resetContext()
        testSupport.setNow(monday)
    }

    function text(root, name) {
        const item = findChild(root, name)
        verify(item, "no item " + name)
        return item.text
    }

    // The app on its main screen with the "路灯" tab selected.
    function openTab(dark) {
        const app = createTemporaryObject(appComponent, tc,
                                          { initialDarkMode: !!dark, welcomeStay: true, width: 900, height: 760 })
        verify(app)
        tryVerify(() => findChild(app.contentItem, "welcomeScreen") !== null)
        findChild(app.contentItem, "welcomeScreen").done()
        tryVerify(() => findChild(app.contentItem, "mainScreen") !== null)
        const main = findChild(app.contentItem, "mainScreen")
        mouseClick(findChild(main, "navItem1"))
        tryVerify(() => findChild(main, "DevotionalPage") !== null)
        const page = findChild(main, "DevotionalPage")
        tryVerify(() => page.model.state !== DevotionalPageModel.Loading)
        return { app: app, page: page, nav: app.navigator }
    }

    function shoot(item, name) {
        verify(testSupport.settle(item.Window.window))
        grabImage(item).save(testSupport.shotsDir + "/" + name + ".png")
    }

    function openDetail(s) {
        mouseClick(findChild(s.page, "todayCard"))
        tryCompare(s.nav, "depth", 2)
        tryVerify(() => !s.nav.busy)
        return s.nav.currentItem
    }

    function themes_data() { return [{ tag: "light", dark: false }, { tag: "dark", dark: true }] }

    function test_weekday_data() { return themes_data() }
    function test_weekday(data) {
        const s = openTab(data.dark)
        compare(s.page.header.title, "路灯")
        compare(s.page.model.state, DevotionalPageModel.Shown)
        compare(findChild(s.page, "todayBadge").icon, "calendar_today")
        compare(text(s.page, "todayHeader"), "今日亮光")
        // The first request ever shows the second lamp of the file.
        compare(text(s.page, "todayTitle"), "创世记 1:27")
        compare(text(s.page, "todayExcerpt"), "神就照着自己的形像造人，乃是照着他的形像造男造女。")
        compare(text(s.page, "todayLabel"), "第1程 · 工作的尊严 · 1.2")
        compare(text(s.page, "noteTitle"), "亮光说明")
        verify(text(s.page, "noteText").endsWith("周日不读光文，去线下与肢体见面。"))
        compare(testSupport.preference("devotional_ptr"), 1)
        compare(testSupport.preference("devotional_date"), "2026-12-14")
        shoot(s.app.contentItem, "devotional_weekday_" + data.tag)
    }

    function test_sunday_data() { return themes_data() }
    function test_sunday(data) {
        testSupport.setNow(sunday)
        const s = openTab(data.dark)
        compare(findChild(s.page, "todayBadge").icon, "church")
        compare(text(s.page, "todayHeader"), "今日 · 周日")
        compare(text(s.page, "todayTitle"), "周日：去线下，见肢体")
        compare(text(s.page, "todayExcerpt"), "因为无论在哪里，有两三个人奉我的名聚会，那里就有我在他们中间。")
        compare(text(s.page, "todayLabel"), "周日 · 去线下见面")
        compare(testSupport.preference("devotional_ptr"), undefined)
        shoot(s.app.contentItem, "devotional_sunday_" + data.tag)

        const detail = openDetail(s)
        compare(text(detail, "noteHeading"), "周日提醒")
        compare(text(detail, "noteBody"), "周日，找两三个人，奉主的名相聚——祂应许在那里等你。")
        compare(text(detail, "verseReference"), "马太福音 18:20")
    }

    // The card tapped after midnight opens the card's own entry, and no
    // pointer moves a second time.
    function test_detailAcrossMidnight_data() {
        return [
            { tag: "weekday to weekday", before: new Date(2026, 11, 14, 23, 59, 30), title: "创世记 1:27",
              reference: "创世记 1:27", pointers: { devotional_ptr: 1, devotional_sun_ptr: undefined } },
            { tag: "Saturday to Sunday", before: new Date(2026, 11, 19, 23, 59, 30), title: "创世记 1:27",
              reference: "创世记 1:27", pointers: { devotional_ptr: 1, devotional_sun_ptr: undefined } },
            { tag: "Sunday to Monday", before: new Date(2026, 11, 20, 23, 59, 30), title: "周日：去线下，见肢体",
              reference: "马太福音 18:20", pointers: { devotional_ptr: undefined, devotional_sun_ptr: 1 } },
        ]
    }
    function test_detailAcrossMidnight(data) {
        testSupport.setNow(data.before.getTime())
        const s = openTab(false)
        compare(text(s.page, "todayTitle"), data.title)
        testSupport.setNow(data.before.getTime() + 60 * 1000)
        const detail = openDetail(s)
        tryCompare(detail.model, "load", DevotionalDetailModel.Shown)
        compare(text(detail, "detailTitle"), data.title)
        compare(text(detail, "verseReference"), data.reference)
        for (const key in data.pointers)
            compare(testSupport.preference(key), data.pointers[key], key)
    }

    // No lamps at all: the fallback verse, with an empty label.
    function test_fallback_data() { return themes_data() }
    function test_fallback(data) {
        testSupport.useAssets({ "assets/data/lamps_index.json": "{\"lamps\": []}",
                                "assets/data/stages_index.json": "{\"stages\": {}}" })
        testSupport.setNow(monday)
        const s = openTab(data.dark)
        compare(text(s.page, "todayHeader"), "今日亮光")
        compare(text(s.page, "todayTitle"), "今日亮光")
        compare(text(s.page, "todayExcerpt"), "耶和华是我的牧者，我必不至缺乏。")
        compare(text(s.page, "todayLabel"), "")
        shoot(s.app.contentItem, "devotional_fallback_" + data.tag)

        const detail = openDetail(s)
        compare(text(detail, "verseText"), "“耶和华是我的牧者，我必不至缺乏。”")
        compare(text(detail, "verseReference"), "诗篇 23:1")
        compare(text(detail, "noteHeading"), "默想与解读")
        compare(text(detail, "noteBody"), "亮光经文暂未加载，请稍后再来。")
        verify(!findChild(detail, "labelPill").visible)
    }

    // A missing lamp file: the failure card, which opens nothing.
    function test_failureCard() {
        testSupport.useAssets({ "assets/data/stages_index.json": "{\"stages\": {}}" })
        testSupport.setNow(monday)
        const s = openTab(false)
        compare(s.page.model.state, DevotionalPageModel.Failed)
        const card = findChild(s.page, "failureCard")
        verify(card)
        compare(text(card, "failureText"), "今日亮光加载失败")
        verify(findChild(s.page, "noteCard").visible)
        mouseClick(card)
        verify(testSupport.settle(s.app))
        compare(s.nav.depth, 1)
        shoot(s.app.contentItem, "devotional_failure_light")
    }

    // The card cuts a verse after 80 code units; 80 are shown whole.
    function test_excerptCut_data() {
        const eighty = "光".repeat(79) + "灯"
        return [{ tag: "80", verse: eighty, shown: eighty },
                { tag: "81", verse: eighty + "路", shown: eighty + "…" }]
    }
    function test_excerptCut(data) {
        const lamp = { stage: "stage_01", section: "1.1", ref: "测试 1:1", text: data.verse, interp: "" }
        testSupport.useAssets({ "assets/data/lamps_index.json": JSON.stringify({ lamps: [lamp] }),
                                "assets/data/stages_index.json": "{\"stages\": {\"stage_01\": {\"theme\": \"起点\"}}}" })
        testSupport.setNow(monday)
        const s = openTab(false)
        compare(text(s.page, "todayExcerpt"), data.shown)
        const detail = openDetail(s)
        compare(text(detail, "verseText"), "“" + data.verse + "”")
        compare(text(detail, "noteBody"), "（本篇暂无解读）")
    }

    // Completing: the button turns "今日已完成 ✓" for this screen only, the
    // count grows each time, and the thoughts are not kept.
    function test_detailCompletes_data() { return themes_data() }
    function test_detailCompletes(data) {
        const s = openTab(data.dark)
        let detail = openDetail(s)
        compare(detail.header.title, "今日亮光")
        compare(text(detail, "labelText"), "第1程 · 工作的尊严 · 1.2")
        compare(text(detail, "detailTitle"), "创世记 1:27")
        compare(text(detail, "verseText"), "“神就照着自己的形像造人，乃是照着他的形像造男造女。”")
        compare(text(detail, "verseReference"), "创世记 1:27")
        compare(text(detail, "noteHeading"), "默想与解读")
        compare(text(detail, "noteBody"), "每个人都带着神的形像，创始人如此，流水线上的临时工也如此。人的价值不取决于估值和产出。")
        compare(text(detail, "thoughtsHeading"), "我的心得")
        compare(findChild(detail, "thoughtsField").placeholderText, "记录你的感动...")
        const button = findChild(detail, "completeButton")
        compare(button.text, "完成今日亮光")
        verify(button.enabled)
        findChild(detail, "thoughtsField").text = "今天的感动"
        shoot(s.app.contentItem, "devotional_detail_" + data.tag)

        mouseClick(button)
        tryCompare(button, "text", "今日已完成 ✓")
        verify(!button.enabled)
        compare(testSupport.preference("devotional_days"), 1)
        mouseClick(button)
        compare(testSupport.preference("devotional_days"), 1)
        shoot(s.app.contentItem, "devotional_detail_done_" + data.tag)

        mouseClick(findChild(detail.header, "backButton"))
        tryCompare(s.nav, "depth", 1)
        tryVerify(() => !s.nav.busy)
        detail = openDetail(s)
        compare(findChild(detail, "thoughtsField").text, "")
        const again = findChild(detail, "completeButton")
        compare(again.text, "完成今日亮光")
        mouseClick(again)
        tryCompare(again, "text", "今日已完成 ✓")
        compare(testSupport.preference("devotional_days"), 2)
    }
}
