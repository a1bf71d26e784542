import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Pathwend

// The stage screen: banner, notes, the section grid with its read marks and
// the stopover; the road to a section and back.
TestCase {
    id: tc
    name: "StageDetail"
    when: windowShown

    // Stage 3's entry as the table of contents gives it.
    readonly property var stage03: ({
        id: "stage_03", number: "3", title: "受托的人", subtitle: "资源、才干与时间都是托付",
        stage_persp: "一切都属于神，我们是受托的管家",
        intro: "创业者习惯说“我的公司”“我的团队”“我的钱”。这一程请我们换一个说法：这些都是托付。",
        privacy_notes: "本程会谈到股权、收入、融资金额和个人时间安排。", section_count: 8
    })

    Component {
        id: windowComponent
        ApplicationWindow {
            id: win
            property bool dark: false
            readonly property var theme: rootState.theme
            property StackView navigator: stack
            width: 1000
            height: 800
            visible: true
            Material.theme: theme.dark ? Material.Dark : Material.Light
            Material.primary: theme.primary
            Material.accent: theme.primary
            Material.background: theme.background
            font.family: theme.fontFamily
            color: theme.background

            AppRootModel { id: rootState; initialDarkMode: win.dark }
            ScreenStack { id: stack; anchors.fill: parent }
        }
    }
    Component { id: stageComponent; StageDetailScreenNew { } }
    Component { id: appComponent; Main { } }

    function init() {
        testSupport.resetContext()
        testSupport.setPreference("api_base_url", "")
    }

    function findByName(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findByName(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    function openStage(dark, width, height, stageId, entry) {
        const win = createTemporaryObject(windowComponent, tc, { dark: dark, width: width, height: height })
        verify(win)
        win.navigator.push(stageComponent, { stageId: stageId, stage: entry })
        tryVerify(() => !win.navigator.busy)
        const screen = win.navigator.currentItem
        compare(screen.objectName, "StageDetailScreenNew")
        tryVerify(() => !screen.model.loading)
        wait(50)
        return { win: win, screen: screen }
    }

    function shoot(win, name) {
        wait(50)
        wait(100)
        grabImage(win.contentItem).save(testSupport.shotsDir + "/" + name + ".png")
    }

    function test_stageScreen_data() {
        return [
            { tag: "light_1000x800", dark: false, width: 1000, height: 800, columns: 4 },
            { tag: "dark_1000x800", dark: true, width: 1000, height: 800, columns: 4 },
            { tag: "light_700x900", dark: false, width: 700, height: 900, columns: 2 },
            { tag: "dark_700x900", dark: true, width: 700, height: 900, columns: 2 },
        ]
    }
    function test_stageScreen(data) {
        const o = openStage(data.dark, data.width, data.height, "stage_03", stage03)
        const s = o.screen
        compare(findByName(s, "barTitle").text, "第3程 受托的人")
        compare(findByName(s, "barSubtitle").text, "资源、才干与时间都是托付")
        verify(findByName(s, "perspectiveBanner").visible)
        compare(findByName(s, "perspectiveText").text, "一切都属于神，我们是受托的管家")
        compare(findByName(s, "perspectiveCount").text, "共7里")
        verify(!findByName(s, "perspectiveTheme").visible)
        verify(findByName(s, "introCard").visible)
        verify(!findByName(s, "themeCard").visible)
        verify(findByName(s, "privacyCard").visible)
        verify(findByName(s, "noticeCard").visible)
        const grid = findByName(s, "sectionGrid")
        compare(grid.columns, data.columns)
        verify(findByName(s, "sectionCard_3.1"))
        verify(findByName(s, "sectionCard_3.xingzhe"))
        const stay = findByName(s, "stayCard")
        verify(stay.visible)
        compare(findByName(stay, "stayTitle").text, "清点与交还")
        shoot(o.win, "stage_detail_" + data.tag)

        // The lower part of the page: the rest of the grid and the stopover.
        const flick = findByName(s, "stageScroll")
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        shoot(o.win, "stage_detail_" + data.tag + "_end")
    }

    // Read marks of this stage show on their cards; another stage's do not.
    function test_readColoursAndBadge() {
        testSupport.setPreference("read_map", '{"stage_03.3.2":' + Date.now() + ',"stage_13.3.1":' + Date.now() + '}')
        const o = openStage(false, 1000, 800, "stage_03", stage03)
        const read = findByName(o.screen, "sectionCard_3.2")
        const unread = findByName(o.screen, "sectionCard_3.1")
        tryVerify(() => read.read)
        verify(!unread.read)
        verify(findByName(read, "readBadge").visible)
        verify(!findByName(unread, "readBadge").visible)
        verify(Qt.colorEqual(findByName(read, "cardBackground").from, "#FFDCEBD2"))
        verify(Qt.colorEqual(findByName(unread, "cardBackground").from, "#FFF3E3CE"))
        verify(Qt.colorEqual(findByName(read, "cardTitle").color, "#FF2C5637"))
    }

    // Home → stage → section → mark read → back: the card turns to its read colours.
    function test_markReadThenBack() {
        const o = openStage(false, 1000, 800, "stage_03", stage03)
        const card = findByName(o.screen, "sectionCard_3.2")
        verify(!card.read)
        mouseClick(card)
        tryVerify(() => !o.win.navigator.busy && o.win.navigator.currentItem.objectName === "SectionDetailScreen")
        const section = o.win.navigator.currentItem
        compare(section.stageId, "stage_03")
        compare(section.sectionId, "3.2")
        compare(section.displayTitle, "3.2里 忠心的要求")
        compare(findByName(section, "barTitle").text, "3.2里 忠心的要求")

        const flick = findByName(section, "sectionScroll")
        flick.contentY = flick.contentHeight - flick.height
        const button = findByName(section, "readMarkButton")
        verify(button)
        compare(findByName(section, "readMarkLabel").text, "这一里路，我走完了")
        wait(50)
        mouseClick(button)
        tryVerify(() => findByName(section, "readMarkPill") !== null)
        compare(findByName(section, "readMarkLabel").text, "这一里路，已经走完")
        verify(!findByName(section, "bottomMessage").visible)

        mouseClick(findByName(findByName(section, "sectionBar"), "backButton"))
        tryVerify(() => !o.win.navigator.busy && o.win.navigator.currentItem === o.screen)
        tryVerify(() => findByName(o.screen, "sectionCard_3.2").read)
        verify(findByName(findByName(o.screen, "sectionCard_3.2"), "readBadge").visible)
        shoot(o.win, "stage_detail_after_mark")
    }

    // The reading road in the whole app: home → stage 3 → section 3.1 → mark →
    // back to the stage, which shows it read → back home.
    function test_readingRoadFromHome() {
        const app = createTemporaryObject(appComponent, tc, { initialDarkMode: false, welcomeStay: true })
        tryVerify(() => findByName(app.contentItem, "welcomeScreen") !== null)
        findByName(app.contentItem, "welcomeScreen").done()
        tryVerify(() => findByName(app.contentItem, "HomePageNew") !== null)
        const nav = app.navigator
        const home = findByName(app.contentItem, "HomePageNew")
        tryVerify(() => findByName(home, "stageCard2") !== null)
        wait(50)
        mouseClick(findByName(home, "stageCard2"))
        tryVerify(() => !nav.busy && nav.currentItem.objectName === "StageDetailScreenNew")
        const stage = nav.currentItem
        compare(stage.stageId, "stage_03")
        tryVerify(() => !stage.model.loading)
        wait(50)
        mouseClick(findByName(stage, "sectionCard_3.1"))
        tryVerify(() => !nav.busy && nav.currentItem.objectName === "SectionDetailScreen")
        const section = nav.currentItem
        const flick = findByName(section, "sectionScroll")
        flick.contentY = flick.contentHeight - flick.height
        wait(50)
        mouseClick(findByName(section, "readMarkButton"))
        tryVerify(() => findByName(section, "readMarkPill") !== null)
        mouseClick(findByName(findByName(section, "sectionBar"), "backButton"))
        tryVerify(() => !nav.busy && nav.currentItem === stage)
        tryVerify(() => findByName(stage, "sectionCard_3.1").read)
        mouseClick(findByName(stage, "backButton"))
        tryVerify(() => !nav.busy && nav.depth === 1)
        // Home counts the new mark as soon as it is shown again.
        tryCompare(findByName(home, "bannerStage"), "text", "第 3 程")
        tryCompare(findByName(home, "bannerWeekly"), "text", "本周已读 1 里")
        wait(100)
        shoot(app, "reading_road_home_after_mark")
    }

    // The stopover opens its quiet page; coming back does not reload read ids.
    function test_stopoverOpens() {
        const o = openStage(false, 1000, 800, "stage_03", stage03)
        const flick = findByName(o.screen, "stageScroll")
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        wait(50)
        mouseClick(findByName(o.screen, "stayCard"))
        tryVerify(() => !o.win.navigator.busy && o.win.navigator.currentItem.objectName === "SectionDetailScreen")
        const page = o.win.navigator.currentItem
        compare(page.sectionId, "zhu")
        compare(page.displayTitle, "驻足 清点与交还")
        compare(page.model.page, "stopover")
        verify(!o.screen._reloadOnReturn)
    }

    // No stage file: notes of the entry and the notice, an empty grid, no banner.
    function test_missingStageFile() {
        const o = openStage(false, 1000, 800, "stage_42",
                            { number: 42, title: "不存在", stage_persp: "甲", intro: "乙", guide: "指引的话" })
        verify(!findByName(o.screen, "perspectiveBanner").visible)
        verify(!findByName(o.screen, "introCard").visible)
        verify(findByName(o.screen, "themeCard").visible)
        verify(findByName(o.screen, "noticeCard").visible)
        verify(!findByName(o.screen, "stayCard").visible)
        compare(findByName(o.screen, "sectionGrid").children.length, 1) // the Repeater only
        compare(findByName(o.screen, "barTitle").text, "第42程 不存在")
    }
}
