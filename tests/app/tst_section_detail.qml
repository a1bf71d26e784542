import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Pathwend
import "finders.js" as Finders

// The section screen: parsed cards, the read mark and its "last" wording, the
// message after the last section, the progress line, and the stopover page.
TestCase {
    id: tc
    name: "SectionDetail"
    when: windowShown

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
            ScreenStack {
                id: stack
                anchors.fill: parent
                initialItem: Item { objectName: "stageStandIn" }
            }
        }
    }
    Component { id: sectionComponent; SectionDetailScreen { } }

    function init() {
        testSupport.resetContext()
        testSupport.setPreference("api_base_url", "")
    }

    // The stage file of `stageId` holds only `records` (the other assets go).
    function useStageFile(stageId, records) {
        const files = {}
        files["assets/data/" + stageId + ".json"] = JSON.stringify({ sections: records })
        testSupport.useAssets(files)
    }

    function openSection(dark, width, height, stageId, sectionId, displayTitle) {
        const win = createTemporaryObject(windowComponent, tc, { dark: dark, width: width, height: height })
        verify(win)
        // A section is opened by its ids and finds its record (and, unless
        // given, its title) in the stage file, as the stage screen's cards open it.
        const props = { stageId: stageId, sectionId: sectionId }
        if (displayTitle !== undefined)
            props.displayTitle = displayTitle
        win.navigator.push(sectionComponent, props)
        tryVerify(() => !win.navigator.busy)
        const screen = win.navigator.currentItem
        compare(screen.objectName, "SectionDetailScreen")
        tryVerify(() => !screen.model.loading)
        verify(testSupport.settle(win))
        return { win: win, screen: screen, flick: findChild(screen, "sectionScroll") }
    }

    function shoot(win, name) {
        verify(testSupport.settle(win))
        grabImage(win.contentItem).save(testSupport.shotsDir + "/" + name + ".png")
    }

    function scrollToEnd(o) {
        o.flick.contentY = Math.max(0, o.flick.contentHeight - o.flick.height)
        verify(testSupport.settle(o.win))
    }

    function expandAll(screen) {
        const headers = Finders.findAll(screen, "cardHeader")
        for (let i = 0; i < headers.length; ++i)
            mouseClick(headers[i])
        return headers.length
    }

    // The longest bundled section, at both sizes and in both themes.
    function test_sectionPage_data() {
        return [
            { tag: "light_1000x800", dark: false, width: 1000, height: 800 },
            { tag: "dark_1000x800", dark: true, width: 1000, height: 800 },
            { tag: "light_700x900", dark: false, width: 700, height: 900 },
            { tag: "dark_700x900", dark: true, width: 700, height: 900 },
        ]
    }
    function test_sectionPage(data) {
        const o = openSection(data.dark, data.width, data.height, "stage_22", "22.5")
        compare(o.screen.model.page, "section")
        compare(findChild(o.screen, "barTitle").text, "22.5里 忘记背后，努力面前")
        verify(findChild(o.screen, "bodyCard"))
        verify(o.screen.model.cards.length >= 5)
        const bar = findChild(o.screen, "sectionBar")
        verify(findChild(bar, "progressLine").visible)
        shoot(o.win, "section_detail_" + data.tag)

        // Every card open, half-way down: the bar has shrunk and the line moved.
        verify(expandAll(o.screen) >= 5)
        verify(testSupport.settle(o.win))
        o.flick.contentY = (o.flick.contentHeight - o.flick.height) / 2
        tryVerify(() => Math.abs(o.screen.model.progress - 0.5) < 0.01)
        compare(bar.height, 56)
        shoot(o.win, "section_detail_" + data.tag + "_open")
        scrollToEnd(o)
        compare(o.screen.model.progress, 1)
        const fill = findChild(bar, "progressFill")
        compare(fill.width, findChild(bar, "progressLine").width)
        shoot(o.win, "section_detail_" + data.tag + "_end")
    }

    // Not the last section: the pill replaces the button, no message.
    function test_markSectionRead() {
        const o = openSection(false, 1000, 800, "stage_03", "3.2")
        scrollToEnd(o)
        compare(findChild(o.screen, "readMarkLabel").text, "这一里路，我走完了")
        mouseClick(findChild(o.screen, "readMarkButton"))
        tryVerify(() => findChild(o.screen, "readMarkPill") !== null)
        verify(findChild(o.screen, "readMarkButton") === null)
        compare(findChild(o.screen, "readMarkLabel").text, "这一里路，已经走完")
        verify(testSupport.settle(o.win))
        verify(!findChild(o.screen, "bottomMessage").visible)
        // The pill does nothing when tapped.
        mouseClick(findChild(o.screen, "readMarkPill"))
        verify(o.screen.model.read)
        shoot(o.win, "section_detail_read_pill")
    }

    // The last numbered section of stage 3: "last" wording and the message.
    function test_lastSectionMessage_data() {
        return [
            { tag: "light", dark: false, width: 1000, height: 800 },
            { tag: "dark_700x900", dark: true, width: 700, height: 900 },
        ]
    }
    function test_lastSectionMessage(data) {
        const o = openSection(data.dark, data.width, data.height, "stage_03", "3.6")
        tryVerify(() => o.screen.model.last)
        scrollToEnd(o)
        compare(findChild(o.screen, "readMarkLabel").text, "标记这一程已经读完")
        shoot(o.win, "section_detail_last_unread_" + data.tag)
        mouseClick(findChild(o.screen, "readMarkButton"))
        tryVerify(() => findChild(o.screen, "readMarkPill") !== null)
        compare(findChild(o.screen, "readMarkLabel").text, "这一程已经读完")
        const message = findChild(o.screen, "bottomMessage")
        tryVerify(() => message.visible)
        compare(findChild(message, "bottomMessageText").text, "这一程已经读完，下一程在等你")
        shoot(o.win, "section_detail_last_read_" + data.tag)
    }

    // Walker's notes never count as last; a section read earlier shows the pill at once.
    function test_walkersNotesAndEarlierMark() {
        testSupport.setPreference("read_map", '{"stage_03.3.xingzhe":' + Date.now() + '}')
        const o = openSection(false, 1000, 800, "stage_03", "3.xingzhe")
        tryVerify(() => findChild(o.screen, "readMarkPill") !== null)
        verify(!o.screen.model.last)
        compare(findChild(o.screen, "readMarkLabel").text, "这一里路，已经走完")
    }

    // The stopover: brown bar, one white card, no read mark and no progress line.
    function test_stopoverPage_data() {
        return [
            { tag: "light_1000x800", dark: false, width: 1000, height: 800 },
            { tag: "dark_1000x800", dark: true, width: 1000, height: 800 },
            { tag: "light_700x900", dark: false, width: 700, height: 900 },
            { tag: "dark_700x900", dark: true, width: 700, height: 900 },
        ]
    }
    function test_stopoverPage(data) {
        // Derived from the last section.
        const o = openSection(data.dark, data.width, data.height, "stage_22", "驻足")
        compare(o.screen.model.page, "stopover")
        const bar = findChild(o.screen, "stopoverBar")
        verify(bar.visible)
        compare(bar.height, 120)
        compare(findChild(bar, "barTitle").text, "驻足 转弯处的静默")
        verify(!findChild(bar, "progressLine").visible)
        verify(findChild(o.screen, "stopoverCard"))
        verify(findChild(o.screen, "tableBox"))
        const mark = findChild(o.screen, "readMark")
        verify(!mark || !mark.parent.visible)
        verify(!findChild(o.screen, "bodyCard"))
        shoot(o.win, "section_detail_stopover_" + data.tag)
        scrollToEnd(o)
        if (o.flick.contentHeight - o.flick.height >= 64)
            compare(bar.height, 56)
        shoot(o.win, "section_detail_stopover_" + data.tag + "_end")
    }

    // A short text fits: dragging leaves the progress line empty.
    function test_shortTextKeepsProgressEmpty() {
        useStageFile("stage_03", [{ id: "3.1", title: "短", content: "只有一句话。" }])
        const o = openSection(false, 1000, 800, "stage_03", "3.1", "3.1里 短")
        compare(o.screen.model.page, "section")
        verify(!o.screen.model.showRaw)
        compare(o.screen.model.cards.length, 0)
        verify(o.flick.contentHeight < o.flick.height)
        mouseDrag(o.flick, 200, 400, 0, -150)
        tryVerify(() => !o.flick.moving)
        verify(testSupport.settle(o.win))
        compare(o.screen.model.progress, 0)
        compare(findChild(findChild(o.screen, "sectionBar"), "progressFill").width, 0)
    }

    function test_missingAndEmpty() {
        useStageFile("stage_03", [{ id: "3.2", title: "别的", content: "正文" }])
        let o = openSection(false, 1000, 800, "stage_03", "3.1", "3.1里 无")
        compare(findChild(o.screen, "centredMessage").text, "内容加载失败")
        verify(findChild(o.screen, "centredMessage").visible)
        verify(findChild(o.screen, "plainBar").visible)
        useStageFile("stage_03", [{ id: "3.1", title: "空" }])
        o = openSection(false, 1000, 800, "stage_03", "3.1", "3.1里 空")
        compare(findChild(o.screen, "centredMessage").text, "暂无内容")
        // The plain bar's back arrow closes the screen.
        const depth = o.win.navigator.depth
        mouseClick(findChild(findChild(o.screen, "plainBar"), "backButton"))
        tryVerify(() => o.win.navigator.depth === depth - 1)
    }
}
