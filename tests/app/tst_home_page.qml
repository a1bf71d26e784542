import QtQuick
import QtQuick.Controls
import QtTest
import Pathwend

// The home page inside the real app: banner, title bar, stage grid and the
// screens its cards open.
TestCase {
    id: tc
    name: "HomePage"
    when: windowShown

    Component {
        id: appComponent
        Main { visible: true }
    }

    // 2026-01-02 12:00 local time: the motto of the day is entry 1.
    readonly property double noonJan2: new Date(2026, 0, 2, 12, 0, 0).getTime()
    readonly property string motto1: "根若稳，枝自然舒展。"

    function init() {
        testSupport.resetContext()
        testSupport.setNow(noonJan2)
    }

    function text(root, name) {
        const item = findChild(root, name)
        verify(item, "no item " + name)
        return item.text
    }

    // Starts the app in the given size and theme and returns its home page.
    function startHome(dark, w, h) {
        const app = createTemporaryObject(appComponent, tc,
                                          { initialDarkMode: !!dark, welcomeStay: true,
                                            width: w || 1000, height: h || 800 })
        verify(app)
        tryVerify(() => findChild(app.contentItem, "welcomeScreen") !== null)
        findChild(app.contentItem, "welcomeScreen").done()
        tryVerify(() => findChild(app.contentItem, "HomePageNew") !== null)
        const home = findChild(app.contentItem, "HomePageNew")
        tryVerify(() => !home.model.loading && home.model.progressReady)
        verify(testSupport.settle(app))
        return { app: app, home: home, nav: app.navigator }
    }

    function test_bannerWithNothingRead() {
        const s = startHome(false)
        compare(text(s.home, "bannerStage"), "启程")
        compare(text(s.home, "bannerHint"), "今日启程，走向旷野")
        compare(text(s.home, "bannerStreak"), "连续 0 天")
        compare(text(s.home, "bannerWeekly"), "本周已读 0 里")
        compare(text(s.home, "bannerVerse"), motto1)
    }

    function test_bannerWithMarksInStages2And5() {
        const hour = 3600000
        testSupport.setPreference("read_map", JSON.stringify({
            "stage_02.2.1": noonJan2 - 2 * hour,
            "stage_05.5.1": noonJan2 - hour,
            "stage_02.2.2": noonJan2 - 24 * hour
        }))
        const s = startHome(false)
        compare(text(s.home, "bannerStage"), "第 5 程")
        compare(text(s.home, "bannerHint"), "你读到这里")
        compare(text(s.home, "bannerStreak"), "连续 2 天")
        compare(text(s.home, "bannerWeekly"), "本周已读 3 里")
    }

    function test_titleBarHeadingAndStages() {
        const s = startHome(false)
        const bar = s.home.header
        compare(bar.title, "Pathwend")
        compare(bar.subtitle, "创业者沙龙 · 信仰与工作同行手册")
        compare(text(s.home, "versionPill"), "样本版 2026")
        verify(findChild(s.home, "versionPill").visible)
        compare(text(s.home, "journeyHeading"), "二十四程旅程")
        compare(text(s.home, "stageCount"), "共24程")
        compare(text(s.home, "journeyLine"), "从呼召根源到传承守护，一条灵命长河")
        const first = findChild(s.home, "stageCard0")
        compare(text(first, "stageLabel"), "第1程")
        compare(text(first, "stageTitle"), "工作的源头")
        compare(text(first, "stageMeta"), "共7里路 · 神是创造主，工作源于祂的创造与托付")
        verify(findChild(s.home, "stageCard23"))
        verify(!findChild(s.home, "stageCard24"))
        // The last of 24 stands out in olive green.
        verify(Qt.colorEqual(findChild(s.home, "stageCard23").fromColor, "#A8B38F"))
    }

    function test_gridFollowsWidth_data() {
        return [
            { tag: "1000 wide", w: 1000, columns: 4, margin: 120 },
            { tag: "800 wide", w: 800, columns: 3, margin: 20 },
            { tag: "760 wide", w: 760, columns: 3, margin: 12 },
            { tag: "700 wide", w: 700, columns: 2, margin: 12 }
        ]
    }
    function test_gridFollowsWidth(data) {
        const s = startHome(false, data.w, 900)
        const grid = findChild(s.home, "stageGrid")
        compare(grid.columns, data.columns)
        const first = findChild(s.home, "stageCard0")
        const second = findChild(s.home, "stageCard1")
        const pos = first.mapToItem(s.home, 0, 0)
        compare(pos.x, data.margin)
        compare(second.x - first.x, first.width + 6)
        // The grid fills the band between the margins.
        compare(grid.width, data.w - 2 * data.margin)
        verify(first.width / first.height >= 1.0 - 1e-9 && first.width / first.height <= 1.9 + 1e-9)
    }

    function test_cardsOpenTheirScreens() {
        const s = startHome(false)
        compare(s.nav.depth, 1)

        mouseClick(findChild(s.home, "prefaceCard"))
        tryCompare(s.nav, "depth", 2)
        compare(s.nav.currentItem.objectName, "PrefaceScreen")
        tryVerify(() => !s.nav.busy)
        s.nav.pop()
        tryCompare(s.nav, "depth", 1)
        tryVerify(() => !s.nav.busy)

        const stageCard = findChild(s.home, "stageCard1")
        mouseClick(stageCard)
        tryCompare(s.nav, "depth", 2)
        compare(s.nav.currentItem.objectName, "StageDetailScreenNew")
        compare(s.nav.currentItem.stageId, "stage_02")
        tryCompare(s.nav.currentItem.model, "title", stageCard.stage.title)
        tryVerify(() => !s.nav.busy)
        s.nav.pop()
        tryCompare(s.nav, "depth", 1)
        tryVerify(() => !s.nav.busy)

        const scroll = findChild(s.home, "homeScroll")
        scroll.contentY = scroll.contentHeight - scroll.height
        verify(testSupport.settle(s.app))
        mouseClick(findChild(s.home, "conclusionCard"))
        tryCompare(s.nav, "depth", 2)
        compare(s.nav.currentItem.objectName, "ConclusionScreen")
    }

    function test_stagesWithoutIdsOpenByPosition() {
        testSupport.useAssets({
            "assets/data/index.json": JSON.stringify({
                title: "小手册",
                stages: [ { title: "甲", section_count: "9", stage_persp: "视角" },
                          { title: "乙", number: "二", section_count: 1 } ]
            })
        })
        testSupport.setNow(noonJan2)
        const s = startHome(false)
        compare(s.home.header.title, "小手册")
        verify(!findChild(s.home, "versionPill").visible)
        compare(text(s.home, "stageCount"), "共2程")
        compare(text(findChild(s.home, "stageCard0"), "stageMeta"), "共8里路 · 视角")
        compare(text(findChild(s.home, "stageCard1"), "stageLabel"), "第二程")
        compare(text(findChild(s.home, "stageCard1"), "stageMeta"), "共0里路")
        mouseClick(findChild(s.home, "stageCard0"))
        tryCompare(s.nav, "depth", 2)
        compare(s.nav.currentItem.stageId, "01")
        tryCompare(s.nav.currentItem.model, "title", "甲")
    }

    function test_missingIndex() {
        testSupport.useAssets({})
        testSupport.setNow(noonJan2)
        const s = startHome(false)
        compare(s.home.header.title, "Pathwend")
        compare(s.home.header.subtitle, "")
        verify(!findChild(s.home, "versionPill").visible)
        compare(text(s.home, "stageCount"), "共0程")
        verify(!findChild(s.home, "stageCard0"))
        verify(findChild(s.home, "prefaceCard").visible)
        verify(findChild(s.home, "conclusionCard").visible)
        verify(findChild(s.home, "progressBanner").visible)
        const shot = grabImage(s.app.contentItem)
        shot.save(testSupport.shotsDir + "/home_empty_index.png")
    }

    function test_screenshots_data() {
        return [
            { tag: "light_1000x800", dark: false, w: 1000, h: 800 },
            { tag: "dark_1000x800", dark: true, w: 1000, h: 800 },
            { tag: "light_700x900", dark: false, w: 700, h: 900 },
            { tag: "dark_700x900", dark: true, w: 700, h: 900 }
        ]
    }
    function test_screenshots(data) {
        testSupport.setPreference("read_map", JSON.stringify({ "stage_03.3.1": noonJan2 - 3600000 }))
        const s = startHome(data.dark, data.w, data.h)
        compare(s.app.width, data.w)
        compare(s.app.height, data.h)
        verify(testSupport.settle(s.app))
        const shot = grabImage(s.app.contentItem)
        shot.save(testSupport.shotsDir + "/home_" + data.tag + ".png")
        // The paper background in both themes, beside the centred content.
        const bg = shot.pixel(4, s.home.header.height + 8)
        verify(Qt.colorEqual(bg, "#FDF8F3"), "background " + bg)

        const scroll = findChild(s.home, "homeScroll")
        scroll.contentY = Math.max(0, scroll.contentHeight - scroll.height)
        verify(testSupport.settle(s.app))
        grabImage(s.app.contentItem).save(testSupport.shotsDir + "/home_" + data.tag + "_end.png")
    }
}
