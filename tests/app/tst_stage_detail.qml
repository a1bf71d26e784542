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
            readonly property themeTable theme: rootState.theme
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

            AppRootModel { id: rootState; services: Services; initialDarkMode: win.dark }
            ScreenStack { id: stack; anchors.fill: parent }
        }
    }
    Component { id: stageComponent; StageDetailScreenNew { } }
    Component { id: appComponent; Main { } }

    function init() {
        testSupport.resetContext()
        testSupport.setPreference("api_base_url", "")
    }

    // Opens the stage by its id; `entry` is its entry in the table of contents.
    function openStage(dark, width, height, stageId, entry) {
        testSupport.useIndex({ stages: [entry] })
        const win = createTemporaryObject(windowComponent, tc, { dark: dark, width: width, height: height })
        verify(win)
        win.navigator.push(stageComponent, { stageId: stageId })
        tryVerify(() => !win.navigator.busy)
        const screen = win.navigator.currentItem
        compare(screen.objectName, "StageDetailScreenNew")
        tryVerify(() => !screen.model.loading)
        verify(testSupport.settle(win))
        return { win: win, screen: screen }
    }

    function shoot(win, name) {
        verify(testSupport.settle(win))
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
        compare(findChild(s, "barTitle").text, "第3程 受托的人")
        compare(findChild(s, "barSubtitle").text, "资源、才干与时间都是托付")
        verify(findChild(s, "perspectiveBanner").visible)
        compare(findChild(s, "perspectiveText").text, "一切都属于神，我们是受托的管家")
        compare(findChild(s, "perspectiveCount").text, "共7里")
        verify(!findChild(s, "perspectiveTheme").visible)
        verify(findChild(s, "introCard").visible)
        verify(!findChild(s, "themeCard").visible)
        verify(findChild(s, "privacyCard").visible)
        verify(findChild(s, "noticeCard").visible)
        const grid = findChild(s, "sectionGrid")
        compare(grid.columns, data.columns)
        verify(findChild(s, "sectionCard_3.1"))
        verify(findChild(s, "sectionCard_3.xingzhe"))
        const stay = findChild(s, "stayCard")
        verify(stay.visible)
        compare(findChild(stay, "stayTitle").text, "清点与交还")
        shoot(o.win, "stage_detail_" + data.tag)

        // The lower part of the page: the rest of the grid and the stopover.
        const flick = findChild(s, "stageScroll")
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        shoot(o.win, "stage_detail_" + data.tag + "_end")
    }

    // Read marks of this stage show on their cards; another stage's do not.
    function test_readColoursAndBadge() {
        testSupport.setPreference("read_map", '{"stage_03.3.2":' + Date.now() + ',"stage_13.3.1":' + Date.now() + '}')
        const o = openStage(false, 1000, 800, "stage_03", stage03)
        const read = findChild(o.screen, "sectionCard_3.2")
        const unread = findChild(o.screen, "sectionCard_3.1")
        tryVerify(() => read.read)
        verify(!unread.read)
        verify(findChild(read, "readBadge").visible)
        verify(!findChild(unread, "readBadge").visible)
        verify(Qt.colorEqual(findChild(read, "cardBackground").from, "#FFDCEBD2"))
        verify(Qt.colorEqual(findChild(unread, "cardBackground").from, "#FFF3E3CE"))
        verify(Qt.colorEqual(findChild(read, "cardTitle").color, "#FF2C5637"))
    }

    // Home → stage → section → mark read → back: the card turns to its read colours.
    function test_markReadThenBack() {
        const o = openStage(false, 1000, 800, "stage_03", stage03)
        const card = findChild(o.screen, "sectionCard_3.2")
        verify(!card.read)
        mouseClick(card)
        tryVerify(() => !o.win.navigator.busy && o.win.navigator.currentItem.objectName === "SectionDetailScreen")
        const section = o.win.navigator.currentItem
        compare(section.stageId, "stage_03")
        compare(section.sectionId, "3.2")
        compare(section.displayTitle, "3.2里 忠心的要求")
        compare(findChild(section, "barTitle").text, "3.2里 忠心的要求")

        const flick = findChild(section, "sectionScroll")
        flick.contentY = flick.contentHeight - flick.height
        const button = findChild(section, "readMarkButton")
        verify(button)
        compare(findChild(section, "readMarkLabel").text, "这一里路，我走完了")
        verify(testSupport.settle(section.Window.window))
        mouseClick(button)
        tryVerify(() => findChild(section, "readMarkPill") !== null)
        compare(findChild(section, "readMarkLabel").text, "这一里路，已经走完")
        verify(!findChild(section, "bottomMessage").visible)

        mouseClick(findChild(findChild(section, "sectionBar"), "backButton"))
        tryVerify(() => !o.win.navigator.busy && o.win.navigator.currentItem === o.screen)
        tryVerify(() => findChild(o.screen, "sectionCard_3.2").read)
        verify(findChild(findChild(o.screen, "sectionCard_3.2"), "readBadge").visible)
        shoot(o.win, "stage_detail_after_mark")
    }

    // The reading road in the whole app: home → stage 3 → section 3.1 → mark →
    // back to the stage, which shows it read → back home.
    function test_readingRoadFromHome() {
        const app = createTemporaryObject(appComponent, tc, { initialDarkMode: false, welcomeStay: true })
        tryVerify(() => findChild(app.contentItem, "welcomeScreen") !== null)
        findChild(app.contentItem, "welcomeScreen").done()
        tryVerify(() => findChild(app.contentItem, "HomePageNew") !== null)
        const nav = app.navigator
        const home = findChild(app.contentItem, "HomePageNew")
        tryVerify(() => findChild(home, "stageCard2") !== null)
        verify(testSupport.settle(app))
        mouseClick(findChild(home, "stageCard2"))
        tryVerify(() => !nav.busy && nav.currentItem.objectName === "StageDetailScreenNew")
        const stage = nav.currentItem
        compare(stage.stageId, "stage_03")
        tryVerify(() => !stage.model.loading)
        verify(testSupport.settle(app))
        mouseClick(findChild(stage, "sectionCard_3.1"))
        tryVerify(() => !nav.busy && nav.currentItem.objectName === "SectionDetailScreen")
        const section = nav.currentItem
        const flick = findChild(section, "sectionScroll")
        flick.contentY = flick.contentHeight - flick.height
        verify(testSupport.settle(app))
        mouseClick(findChild(section, "readMarkButton"))
        tryVerify(() => findChild(section, "readMarkPill") !== null)
        mouseClick(findChild(findChild(section, "sectionBar"), "backButton"))
        tryVerify(() => !nav.busy && nav.currentItem === stage)
        tryVerify(() => findChild(stage, "sectionCard_3.1").read)
        mouseClick(findChild(stage, "backButton"))
        tryVerify(() => !nav.busy && nav.depth === 1)
        // Home counts the new mark as soon as it is shown again.
        tryCompare(findChild(home, "bannerStage"), "text", "第 3 程")
        tryCompare(findChild(home, "bannerWeekly"), "text", "本周已读 1 里")
        verify(testSupport.settle(app))
        shoot(app, "reading_road_home_after_mark")
    }

    // The stopover opens its quiet page; opening it marks nothing.
    function test_stopoverOpens() {
        const o = openStage(false, 1000, 800, "stage_03", stage03)
        const revision = Services.progress.revision
        const flick = findChild(o.screen, "stageScroll")
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        verify(testSupport.settle(o.win))
        mouseClick(findChild(o.screen, "stayCard"))
        tryVerify(() => !o.win.navigator.busy && o.win.navigator.currentItem.objectName === "SectionDetailScreen")
        const page = o.win.navigator.currentItem
        compare(page.sectionId, "zhu")
        compare(page.displayTitle, "驻足 清点与交还")
        compare(page.model.page, "stopover")
        compare(Services.progress.revision, revision)
        compare(o.screen.model.readIds.length, 0)
    }

    // No stage file: notes of the entry and the notice, an empty grid, no banner.
    function test_missingStageFile() {
        const o = openStage(false, 1000, 800, "stage_42",
                            { id: "stage_42", number: 42, title: "不存在", stage_persp: "甲", intro: "乙",
                              guide: "指引的话" })
        verify(!findChild(o.screen, "perspectiveBanner").visible)
        verify(!findChild(o.screen, "introCard").visible)
        verify(findChild(o.screen, "themeCard").visible)
        verify(findChild(o.screen, "noticeCard").visible)
        verify(!findChild(o.screen, "stayCard").visible)
        compare(findChild(o.screen, "sectionGrid").children.length, 1) // the Repeater only
        compare(findChild(o.screen, "barTitle").text, "第42程 不存在")
    }
}
