import QtQuick
import QtQuick.Controls
import QtTest
import Pathwend

// The preface and conclusion screens, pushed on the real app's navigator.
TestCase {
    id: tc
    name: "PrefaceConclusion"
    when: windowShown

    Component {
        id: appComponent
        Main { visible: true }
    }
    Component { id: prefaceComponent; PrefaceScreen { } }
    Component { id: conclusionComponent; ConclusionScreen { } }

    function init() { testSupport.resetContext() }

    function visibleCount(root, prefix) {
        let n = 0
        for (let i = 0; findChild(root, prefix + i); ++i)
            if (findChild(root, prefix + i).visible)
                ++n
        return n
    }

    // The app in the given size and theme with `component` pushed on top.
    function open(component, dark, w, h) {
        const app = createTemporaryObject(appComponent, tc,
                                          { initialDarkMode: !!dark, welcomeStay: true,
                                            width: w || 1000, height: h || 800 })
        verify(app)
        tryVerify(() => findChild(app.contentItem, "welcomeScreen") !== null)
        findChild(app.contentItem, "welcomeScreen").done()
        tryVerify(() => app.navigator !== null)
        const screen = app.navigator.push(component)
        tryVerify(() => !app.navigator.busy)
        tryVerify(() => !screen.model.loading)
        verify(testSupport.settle(app))
        return { app: app, screen: screen, nav: app.navigator }
    }

    function shoot(s, name) {
        verify(testSupport.settle(s.app))
        const shot = grabImage(s.app.contentItem)
        shot.save(testSupport.shotsDir + "/" + name + ".png")
        return shot
    }

    function test_prefaceFromTheBundle() {
        const s = open(prefaceComponent)
        const bar = s.screen.header
        compare(findChild(bar, "titleText").text, "前言")
        verify(findChild(bar, "subtitleText").visible)
        compare(findChild(bar, "subtitleText").text, "一份写给创业者沙龙的同行手册")
        verify(findChild(s.screen, "headerCard").visible)
        verify(findChild(s.screen, "introCard").visible)
        verify(!findChild(s.screen, "loadFailed").visible)
        compare(visibleCount(s.screen, "sectionCard"), 8)
        const first = findChild(s.screen, "sectionCard0")
        compare(first.sectionId, "核心视角概览")
        compare(findChild(first, "sectionIcon").name, "lightbulb")
        verify(Qt.colorEqual(first.color, "#FFF8E1"))
        // An id outside the style table: the article icon in brown on white.
        const last = findChild(s.screen, "sectionCard7")
        compare(last.sectionId, "致领路人")
        compare(findChild(last, "sectionIcon").name, "article")
        verify(Qt.colorEqual(last.accent, "#8B7355"))
        verify(Qt.colorEqual(last.color, "white"))

        mouseClick(findChild(bar, "backButton"))
        tryCompare(s.nav, "depth", 1)
    }

    function test_prefaceMissing() {
        testSupport.useAssets({})
        const s = open(prefaceComponent)
        compare(findChild(s.screen.header, "titleText").text, "前言")
        verify(!findChild(s.screen.header, "subtitleText").visible)
        verify(findChild(s.screen, "loadFailed").visible)
        compare(findChild(s.screen, "loadFailed").text, "内容加载失败")
        verify(!findChild(s.screen, "contentScroll").visible)
        shoot(s, "preface_missing")
    }

    function test_prefaceRecordRules() {
        testSupport.useAssets({
            "assets/data/preface.json": JSON.stringify({
                title: null,
                subtitle: null,
                sections: [
                    { id: "注意事项", title: "注意", content: "不外传" },
                    { id: "手册结构", title: "空的", content: "" },
                    { id: "外来", title: "其它" , content: "正文" }
                ]
            })
        })
        const s = open(prefaceComponent)
        compare(findChild(s.screen.header, "titleText").text, "前言")
        verify(!findChild(s.screen.header, "subtitleText").visible)
        // No "content": no introduction, the section cards still come.
        verify(!findChild(s.screen, "introCard").visible)
        compare(visibleCount(s.screen, "sectionCard"), 2)
        compare(findChild(findChild(s.screen, "sectionCard0"), "sectionIcon").name, "warning_amber")
        compare(findChild(findChild(s.screen, "sectionCard1"), "sectionTitle").text, "其它")
    }

    function test_conclusionFromTheBundle() {
        const s = open(conclusionComponent)
        compare(findChild(s.screen.header, "titleText").text, "全书结语")
        compare(findChild(s.screen.header, "subtitleText").text, "回望二十四程，再次出发")
        verify(findChild(s.screen, "summaryCard").visible)
        compare(findChild(s.screen, "verseText").text,
                "\"你们是世上的光……你们的光也当这样照在人前，叫他们看见你们的好行为，便将荣耀归给你们在天上的父。\"")
        compare(findChild(s.screen, "verseReference").text, "（马太福音5:14-16）")
        verify(findChild(s.screen, "blessingText").text.indexOf("更是恩典的痕迹。\n\nPathwend，") > 0)
        verify(findChild(s.screen, "partRow4"))
        // Only the "结语" section becomes a card.
        compare(visibleCount(s.screen, "closingCard"), 1)
        verify(findChild(s.screen, "closingText").text.length > 0)
    }

    function test_conclusionMissing() {
        testSupport.useAssets({})
        const s = open(conclusionComponent)
        compare(findChild(s.screen.header, "titleText").text, "全书结语")
        verify(!findChild(s.screen.header, "subtitleText").visible)
        verify(!findChild(s.screen, "loadFailed").visible)
        for (const name of ["headerCard", "verseCard", "blessingCard", "mapCard"])
            verify(findChild(s.screen, name).visible, name)
        verify(!findChild(s.screen, "summaryCard").visible)
        compare(visibleCount(s.screen, "closingCard"), 0)
        shoot(s, "conclusion_missing")
    }

    function test_conclusionShowsOnlyItsClosing() {
        testSupport.useAssets({
            "assets/data/conclusion.json": JSON.stringify({
                subtitle: null,
                sections: [ { id: "致谢", title: "谢", content: "谢谢" },
                            { id: "结语", title: "不显示", content: "" } ]
            })
        })
        const s = open(conclusionComponent)
        verify(!findChild(s.screen.header, "subtitleText").visible)
        compare(visibleCount(s.screen, "closingCard"), 0)
    }

    function test_screenshots_data() {
        const rows = []
        for (const screen of ["preface", "conclusion"])
            for (const dark of [false, true])
                for (const size of [[1000, 800], [700, 900]])
                    rows.push({ tag: screen + "_" + (dark ? "dark" : "light") + "_" + size[0] + "x" + size[1],
                                screen: screen, dark: dark, w: size[0], h: size[1] })
        return rows
    }
    function test_screenshots(data) {
        const s = open(data.screen === "preface" ? prefaceComponent : conclusionComponent, data.dark, data.w, data.h)
        const shot = shoot(s, data.tag)
        const bg = shot.pixel(4, s.screen.header.height + 8)
        verify(Qt.colorEqual(bg, "#FDF8F3"), "background " + bg)
        const scroll = findChild(s.screen, "contentScroll")
        scroll.contentY = Math.max(0, scroll.contentHeight - scroll.height)
        shoot(s, data.tag + "_end")
    }
}
