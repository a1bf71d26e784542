import QtQuick
import QtQuick.Controls
import QtTest
import Pathwend
import "finders.js" as Finders

// What a reader expects beyond the handbook's screens: search, text size,
// keys, what screen readers are told, and the progress file rows.
TestCase {
    id: tc
    name: "ReaderFeatures"
    when: windowShown

    Component {
        id: appComponent
        Main { visible: true }
    }

    function init() {
        testSupport.resetContext()
        testSupport.setPreference("api_base_url", "")
    }

    function startApp() {
        const app = createTemporaryObject(appComponent, tc, { initialDarkMode: false, welcomeStay: true, width: 1000, height: 800 })
        verify(app)
        // Keys go to the active window.
        app.requestActivate()
        tryVerify(() => app.active)
        tryVerify(() => findChild(app.contentItem, "welcomeScreen") !== null)
        findChild(app.contentItem, "welcomeScreen").done()
        tryVerify(() => findChild(app.contentItem, "mainScreen") !== null)
        tryVerify(() => app.navigator !== null)
        const home = findChild(app.contentItem, "HomePageNew")
        tryVerify(() => home && !home.model.loading)
        return app
    }

    function topScreen(app) { return app.navigator.currentItem }

    // A key to the app's window, which must have the keyboard.
    function press(app, key, modifiers) {
        if (!app.active)
            app.requestActivate()
        tryVerify(() => app.active && app.activeFocusItem !== null)
        keyClick(key, modifiers === undefined ? Qt.NoModifier : modifiers)
    }

    function shoot(app, name) {
        // The push has finished moving the screen in.
        tryVerify(() => !app.navigator.busy)
        waitForRendering(app.contentItem)
        grabImage(app.contentItem).save(testSupport.shotsDir + "/" + name + ".png")
    }

    // The StyledText holding a selection, or null.
    function selectedText(item) {
        for (const t of Finders.findAll(item, "styledText")) {
            if (t.selectedText.length > 0)
                return t
        }
        return null
    }

    // Ctrl+F from the home page, a remembered phrase, Enter: the section
    // opens with its card open, the hit selected and in view; Esc goes back
    // to the hits, and again to home.
    function test_searchFindsAndOpensTheHit() {
        const app = startApp()
        press(app, Qt.Key_F, Qt.ControlModifier)
        tryVerify(() => topScreen(app).objectName === "SearchScreen")
        const search = topScreen(app)
        tryVerify(() => search.field.activeFocus)
        search.field.text = "那截管子"
        tryCompare(search.model, "count", 1)
        compare(search.model.searchedQuery, "那截管子")
        const hit = findChild(search.results, "searchHit")
        tryVerify(() => hit && hit.visible)
        verify(hit.place.indexOf("第3程") === 0, hit.place)
        compare(hit.title, "忠心的要求")
        verify(hit.snippet.indexOf("那截管子") >= 0)
        search.field.text = "管家"
        tryVerify(() => search.model.searchedQuery === "管家" && search.model.count > 3)
        shoot(app, "search_results")

        search.field.text = "那截管子"
        tryCompare(search.model, "searchedQuery", "那截管子")
        press(app, Qt.Key_Return)
        tryVerify(() => topScreen(app).objectName === "SectionDetailScreen")
        const section = topScreen(app)
        tryVerify(() => selectedText(section) !== null)
        const text = selectedText(section)
        compare(text.selectedText, "那截管子")
        // In view: below the bar, inside the window.
        const y = text.mapToItem(section, 0, text.positionToRectangle(text.selectionStart).y).y
        verify(y > 56 && y < section.height - 40, "hit at " + y)
        shoot(app, "search_hit")

        press(app, Qt.Key_Escape)
        tryVerify(() => topScreen(app).objectName === "SearchScreen")
        tryVerify(() => search.field.activeFocus)
        press(app, Qt.Key_Left, Qt.AltModifier)
        tryCompare(app.navigator, "depth", 1)
    }

    // --open search:QUERY opens the screen with the query typed; a stopover's
    // hit opens the stopover.
    function test_searchPathAndStopover() {
        const app = startApp()
        Navigation.openPath("search:请带上三样东西")
        tryVerify(() => topScreen(app).objectName === "SearchScreen")
        const search = topScreen(app)
        compare(search.field.text, "请带上三样东西")
        tryCompare(search.model, "count", 1)
        search.model.openAt(0)
        tryVerify(() => topScreen(app).objectName === "SectionDetailScreen" && topScreen(app).isStopover)
        tryVerify(() => selectedText(topScreen(app)) !== null)
        compare(selectedText(topScreen(app)).selectedText, "请带上三样东西")
    }

    // Ctrl+= four times from 1: 1.4, stored under the synced key and applied
    // to the reading text; the buttons step too; Ctrl+0 goes back to 1.
    function test_textScaleStoredAndApplied() {
        const app = startApp()
        Navigation.openPath("section:stage_03/3.2?card=0&piece=0")
        tryVerify(() => topScreen(app).objectName === "SectionDetailScreen" && topScreen(app).isSection)
        const section = topScreen(app)
        tryVerify(() => Finders.findAll(section, "styledText").length > 1)
        const body = Finders.findAll(section, "styledText")[1]
        const base = body.font.pixelSize
        for (let i = 0; i < 4; ++i)
            press(app, Qt.Key_Equal, Qt.ControlModifier)
        tryCompare(Services.settings, "textScale", 1.4)
        compare(testSupport.preference("settings_text_scale"), 1.4)
        tryCompare(body.font, "pixelSize", Math.round(base * 1.4))
        compare(findChild(section, "textScaleLabel").text, "140%")
        shoot(app, "section_text_1.4")

        mouseClick(findChild(section, "textLarger"))
        tryCompare(Services.settings, "textScale", 1.5)
        mouseClick(findChild(section, "textLarger"))
        tryCompare(Services.settings, "textScale", 1.6)
        verify(!findChild(section, "textLarger").enabled)
        // With the reading text holding the keys (a click in it), too.
        mouseClick(body, 10, 10)
        tryVerify(() => body.activeFocus)
        press(app, Qt.Key_0, Qt.ControlModifier)
        tryCompare(Services.settings, "textScale", 1.0)
        compare(testSupport.preference("settings_text_scale"), 1.0)
        for (let i = 0; i < 5; ++i)
            press(app, Qt.Key_Minus, Qt.ControlModifier)
        tryCompare(Services.settings, "textScale", 0.85)
    }

    // Arrows walk the home grid and the stage grid, Enter opens, Esc goes
    // back; Space pages through a section and Ctrl+Enter marks it read.
    function test_keyboardThroughTheGrids() {
        const app = startApp()
        const home = findChild(app.contentItem, "HomePageNew")
        const grid = findChild(home, "stageGrid")
        tryVerify(() => findChild(home, "stageCard0") !== null)
        // The keys go to the home page once it is shown.
        tryVerify(() => home.activeFocus)
        press(app, Qt.Key_Right)
        tryVerify(() => findChild(home, "stageCard0").activeFocus)
        press(app, Qt.Key_Right)
        tryVerify(() => findChild(home, "stageCard1").activeFocus)
        press(app, Qt.Key_Down)
        const below = "stageCard" + (1 + grid.columns)
        tryVerify(() => findChild(home, below).activeFocus)
        verify(findChild(home, below).children.length > 0)
        press(app, Qt.Key_Up)
        tryVerify(() => findChild(home, "stageCard1").activeFocus)
        press(app, Qt.Key_Return)
        tryVerify(() => topScreen(app).objectName === "StageDetailScreenNew")
        const stage = topScreen(app)
        compare(stage.stageId, "stage_02")
        tryVerify(() => stage.model.sectionCards.count > 0)

        press(app, Qt.Key_Down)
        tryVerify(() => findChild(stage, "sectionCard_2.1").activeFocus)
        press(app, Qt.Key_Right)
        tryVerify(() => findChild(stage, "sectionCard_2.2").activeFocus)
        press(app, Qt.Key_Enter)
        tryVerify(() => topScreen(app).objectName === "SectionDetailScreen" && topScreen(app).isSection)
        const section = topScreen(app)
        compare(section.sectionId, "2.2")
        tryVerify(() => section.activeFocus)
        const flick = section.scroll
        tryVerify(() => flick.contentHeight > flick.height)
        press(app, Qt.Key_Space)
        tryVerify(() => flick.contentY > 0)
        const paged = flick.contentY
        press(app, Qt.Key_PageDown)
        tryVerify(() => flick.contentY > paged || flick.contentY >= flick.contentHeight - flick.height)
        press(app, Qt.Key_Space, Qt.ShiftModifier)
        press(app, Qt.Key_PageUp)
        tryVerify(() => flick.contentY < paged)
        press(app, Qt.Key_Return, Qt.ControlModifier)
        tryCompare(section.model, "read", true)

        press(app, Qt.Key_Escape)
        tryVerify(() => topScreen(app) === stage)
        press(app, Qt.Key_Escape)
        tryCompare(app.navigator, "depth", 1)
    }

    // Screen readers: the stage cards say their title and how far they are
    // read; the read mark says its state; the section's text is text.
    function test_accessibleNames() {
        testSupport.setPreference("read_map", JSON.stringify({ "stage_01.1.1": 1, "stage_01.1.2": 2, "stage_01.zhu": 3 }))
        const app = startApp()
        const home = findChild(app.contentItem, "HomePageNew")
        tryVerify(() => findChild(home, "stageCard1") !== null)
        const first = findChild(home, "stageCard0")
        const firstName = testSupport.accessibleName(first)
        verify(firstName.indexOf(first.stage.title) >= 0, firstName)
        verify(firstName.indexOf("已读 2 里") >= 0, firstName)
        compare(testSupport.accessibleRole(first), Accessible.Button)
        verify(testSupport.accessibleName(findChild(home, "stageCard1")).indexOf("尚未读") >= 0)
        compare(testSupport.accessibleName(findChild(home, "searchButton")), "搜索手册")

        Navigation.openPath("section:stage_02/2.1")
        tryVerify(() => topScreen(app).objectName === "SectionDetailScreen" && topScreen(app).isSection)
        const section = topScreen(app)
        const mark = findChild(section, "readMark")
        verify(testSupport.accessibleName(mark).indexOf("（未读）") > 0, testSupport.accessibleName(mark))
        compare(testSupport.accessibleRole(mark), Accessible.Button)
        verify(!testSupport.accessibleChecked(mark))
        section.model.markCurrentRead()
        tryCompare(section.model, "read", true)
        tryVerify(() => testSupport.accessibleName(mark).indexOf("（已读）") > 0)
        verify(testSupport.accessibleChecked(mark))
        const header = findChild(section, "cardHeader")
        verify(testSupport.accessibleName(header).indexOf("已收起") > 0)
        const body = Finders.findAll(section, "styledText")[0]
        compare(testSupport.accessibleRole(body), Accessible.StaticText)
        compare(testSupport.accessibleName(body), body.plainText)
        // The first stage card now says one more section is read.
        press(app, Qt.Key_Escape)
        tryCompare(app.navigator, "depth", 1)
        tryVerify(() => testSupport.accessibleName(findChild(home, "stageCard1")).indexOf("已读 1 里") >= 0)
    }

    // The two rows sit on the settings screen; what one exports comes back
    // after "退出登录" (which clears the preferences), a foreign file is refused.
    function test_progressRowsOnSettings() {
        testSupport.setPreference("read_map", JSON.stringify({ "stage_01.1.1": 1000, "stage_03.3.2": 2000 }))
        const app = startApp()
        Navigation.openPath("settings")
        tryVerify(() => topScreen(app).objectName === "SettingsScreen")
        const rows = findChild(topScreen(app), "progressFileRows")
        verify(rows)
        compare(findChild(rows, "exportProgressRow").title, "导出阅读记录")
        compare(findChild(rows, "importProgressRow").title, "导入阅读记录")
        const messages = []
        rows.message.connect(text => messages.push(text))
        rows.model.importFrom("file:///nonexistent/progress.json")
        compare(messages[0], "阅读记录未能导入，什么也没有改动")

        const file = testSupport.dataFileUrl("progress.json")
        rows.model.exportTo(file)
        compare(messages[1], "阅读记录已导出（2 里）")
        topScreen(app).model.requestLogOut()
        topScreen(app).model.confirmLogOut()
        tryVerify(() => testSupport.preference("read_map") === undefined)
        rows.model.importFrom(file)
        compare(messages[2], "阅读记录已导入，新增 2 里")
        compare(JSON.parse(testSupport.preference("read_map")), { "stage_01.1.1": 1000, "stage_03.3.2": 2000 })
        rows.model.importFrom(file)
        compare(messages[3], "阅读记录已导入，新增 0 里")
        rows.model.importFrom(testSupport.dataFileUrl("preferences.json"))
        compare(messages[4], "这不是本应用导出的阅读记录文件，什么也没有改动")
    }
}
