import QtQuick
import QtQuick.Controls
import QtTest
import Pathwend

// The app root, the splash gate and the tabbed main screen.
TestCase {
    id: tc
    name: "Shell"
    when: windowShown

    Component {
        id: appComponent
        Main { visible: true }
    }

    function init() { testSupport.resetContext() }

    // The first frame waits for the welcome scene only: the main screen's file
    // and the screens it names are not loaded until the welcome has played.
    // Run first, before any test has made a main screen in this engine.
    function initTestCase() {
        testSupport.resetContext()
        const app = createTemporaryObject(appComponent, tc, { initialDarkMode: false, welcomeStay: true })
        tryVerify(() => findChild(app.contentItem, "welcomeScreen") !== null)
        waitForRendering(app.contentItem)
        for (const file of ["MainScreen.qml", "ScreenStack.qml", "screens/HomePageNew.qml"]) {
            const probe = Qt.createComponent("qrc:/qt/qml/Pathwend/qml/" + file, Component.Asynchronous)
            compare(probe.status, Component.Loading, file + " was loaded before the hand-over")
        }
    }

    function startApp(dark) {
        const app = createTemporaryObject(appComponent, tc, { initialDarkMode: dark, welcomeStay: true })
        verify(app)
        tryVerify(() => findChild(app.contentItem, "welcomeScreen") !== null)
        return app
    }

    function handOver(app) {
        const welcome = findChild(app.contentItem, "welcomeScreen")
        welcome.done()
        tryVerify(() => findChild(app.contentItem, "mainScreen") !== null)
        return findChild(app.contentItem, "mainScreen")
    }

    function test_gateHandsOverOnce() {
        const app = startApp(false)
        const startsBefore = testSupport.mainScreenStartCount()
        // The start-up tasks of the main screen wait for the hand-over.
        waitForRendering(app.contentItem)
        compare(testSupport.mainScreenStartCount(), startsBefore)
        const welcome = findChild(app.contentItem, "welcomeScreen")
        welcome.done()
        welcome.done()
        tryVerify(() => findChild(app.contentItem, "mainScreen") !== null)
        verify(testSupport.settle(app))
        compare(testSupport.mainScreenStartCount(), startsBefore + 1)
        verify(findChild(app.contentItem, "welcomeScreen") === null)
    }

    // Once the entrance has played, the main screen is made hidden beneath the
    // welcome screen; the hand-over shows that same screen and only then does
    // it start its own work. A hand-over while it is still being made
    // finishes it at once.
    function test_mainScreenReadyBeforeHandOver() {
        const app = startApp(false)
        const startsBefore = testSupport.mainScreenStartCount()
        const slot = findChild(app.contentItem, "mainSlot")
        tryVerify(() => slot.status === Loader.Ready, 10000)
        const main = slot.item
        verify(!main.visible)
        verify(findChild(app.contentItem, "welcomeScreen").visible)
        compare(testSupport.mainScreenStartCount(), startsBefore)

        findChild(app.contentItem, "welcomeScreen").done()
        compare(slot.item, main)
        verify(main.visible)
        compare(testSupport.mainScreenStartCount(), startsBefore + 1)
        compare(app.navigator, findChild(main, "navigator"))
        tryVerify(() => findChild(app.contentItem, "welcomeScreen") === null)
    }

    function test_handOverWhileMainScreenIsBeingMade() {
        const app = startApp(false)
        const slot = findChild(app.contentItem, "mainSlot")
        tryVerify(() => slot.status !== Loader.Null, 10000)
        findChild(app.contentItem, "welcomeScreen").done()
        compare(slot.status, Loader.Ready)
        verify(slot.item.visible)
    }

    function test_welcomeHandsOverAfterDuration() {
        const app = createTemporaryObject(appComponent, tc, { initialDarkMode: false })
        const welcome = findChild(app.contentItem, "welcomeScreen")
        verify(welcome)
        compare(welcome.displayDuration, 4200)
        welcome.displayDuration = 50
        tryVerify(() => findChild(app.contentItem, "mainScreen") !== null, 2000)
    }

    function test_tabsRecreatePagesButNotOnReTap() {
        const app = startApp(false)
        const main = handOver(app)
        const loader = findChild(main, "pageLoader")
        compare(main.currentIndex, 0)
        compare(loader.item.objectName, "HomePageNew")
        loader.item.title = "marked"

        mouseClick(findChild(main, "navItem0"))
        compare(loader.item.title, "marked")

        mouseClick(findChild(main, "navItem1"))
        tryCompare(main, "currentIndex", 1)
        compare(loader.item.objectName, "DevotionalPage")
        mouseClick(findChild(main, "navItem2"))
        compare(loader.item.objectName, "ProfilePage")
        mouseClick(findChild(main, "navItem0"))
        compare(loader.item.objectName, "HomePageNew")
        compare(loader.item.title, "")
    }

    function test_screenshots_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }
    function test_screenshots(data) {
        const app = startApp(data.dark)
        handOver(app)
        compare(app.appRoot.darkMode, data.dark)
        verify(testSupport.settle(app))
        const shot = grabImage(app.contentItem)
        shot.save(testSupport.shotsDir + "/main_" + data.tag + ".png")
        // The title bar is drawn in the theme's colours (the home page keeps
        // its paper background in both themes).
        const bar = shot.pixel(5, 5)
        verify(Qt.colorEqual(bar, data.dark ? "#2D2D2D" : "#D4A574"), "title bar " + bar)
        const page = shot.pixel(5, shot.height / 2)
        verify(Qt.colorEqual(page, "#FDF8F3"), "page " + page)
    }

    function test_toggleAnimatesToStoredTheme() {
        const app = startApp(false)
        handOver(app)
        app.appRoot.toggleDarkMode(true)
        tryCompare(app.appRoot, "darkMode", true)
        compare(testSupport.secureValue("dark_mode"), "true")
        tryVerify(() => Qt.colorEqual(app.color, "#1A1A1A"), 1000)

        // A refused write: the theme still follows the switch, for this run.
        testSupport.setSecureFailWrites(true)
        app.appRoot.toggleDarkMode(false)
        compare(app.appRoot.darkMode, false)
        tryVerify(() => Qt.colorEqual(app.color, "#FDF8F3"), 1000)
        compare(testSupport.secureValue("dark_mode"), "true")
        // One choice: the root state shows what the settings hold.
        compare(app.appRoot.services, Services)
        compare(Services.settings.darkMode, false)
    }

    // Screens open by name and id through Navigation, whose owner is the main
    // screen; a tab name closes pushed screens and selects the tab. --open
    // goes through the same path.
    function test_navigationByNameAndId_data() {
        return [
            { tag: "stage", path: "stage:stage_03", depth: 2, screen: "StageDetailScreenNew", tab: 0 },
            { tag: "section", path: "section:stage_03/3.2", depth: 2, screen: "SectionDetailScreen", tab: 0,
              title: "3.2里 忠心的要求" },
            { tag: "derived stopover", path: "section:stage_22/驻足", depth: 2, screen: "SectionDetailScreen",
              tab: 0, title: "驻足 转弯处的静默" },
            { tag: "preface", path: "preface", depth: 2, screen: "PrefaceScreen", tab: 0 },
            { tag: "conclusion", path: "conclusion", depth: 2, screen: "ConclusionScreen", tab: 0 },
            { tag: "lamp tab", path: "lamp", depth: 1, screen: "tabsPage", tab: 1 },
            { tag: "profile tab", path: "profile", depth: 1, screen: "tabsPage", tab: 2 },
            { tag: "unknown", path: "nowhere:1", depth: 1, screen: "tabsPage", tab: 0, unknown: true }
        ]
    }
    function test_navigationByNameAndId(data) {
        const app = startApp(false)
        const main = handOver(app)
        const nav = app.navigator
        verify(nav)
        if (data.unknown)
            ignoreWarning(new RegExp("No screen named"))
        compare(Navigation.openPath(data.path), !data.unknown)
        tryVerify(() => !nav.busy && nav.depth === data.depth)
        compare(nav.currentItem.objectName, data.screen)
        compare(main.currentIndex, data.tab)
        if (data.title)
            compare(nav.currentItem.displayTitle, data.title)
        if (data.depth > 1) {
            Navigation.open("home")
            tryVerify(() => !nav.busy && nav.depth === 1)
        }
    }

    // A tour opens each path in turn with the earlier screens closed, and
    // stays on the last; one unknown name and nothing opens.
    function test_tour() {
        const app = startApp(false)
        const main = handOver(app)
        const nav = app.navigator
        ignoreWarning(new RegExp("No screen named"))
        verify(!Navigation.openTour("stage:stage_03,nowhere", 20))
        // What the window showed, step by step: each step lasts its time
        // only, which a busy machine may spend drawing, so the steps are
        // recorded as they come rather than looked for while they last.
        const seen = []
        const onScreen = () => { if (nav.currentItem) seen.push(nav.depth === 1 ? "tab " + main.currentIndex
                                                                                : nav.currentItem.objectName) }
        nav.currentItemChanged.connect(onScreen)
        main.currentIndexChanged.connect(onScreen)
        compare(Navigation.openTour("stage:stage_03,preface,section:stage_03/3.2,lamp,conclusion", 800), true)
        tryVerify(() => !nav.busy && nav.currentItem.objectName === "ConclusionScreen" && nav.depth === 2)
        nav.currentItemChanged.disconnect(onScreen)
        main.currentIndexChanged.disconnect(onScreen)
        let at = -1
        for (const step of ["StageDetailScreenNew", "PrefaceScreen", "SectionDetailScreen", "tab 1", "ConclusionScreen"]) {
            const next = seen.indexOf(step, at + 1)
            verify(next > at, step + " after step " + at + " in " + seen.join(", "))
            at = next
        }
        compare(main.currentIndex, 1)
        Navigation.open("home")
        tryVerify(() => !nav.busy && nav.depth === 1)
    }

    // The Theme singleton shows the root state's theme tables, in both themes.
    function test_themeFollowsTheRootTables_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }
    function test_themeFollowsTheRootTables(data) {
        const app = startApp(data.dark)
        const table = data.dark ? app.appRoot._darkTheme : app.appRoot._lightTheme
        tryCompare(Theme, "shade", data.dark ? 1 : 0)
        compare(Theme.dark, data.dark)
        for (const role of ["primary", "secondary", "surface", "background", "appBar", "appBarText", "card",
                            "button", "buttonText", "textLarge", "textMedium", "textSmall"])
            verify(Qt.colorEqual(Theme[role], table[role]), role + " " + Theme[role] + " " + table[role])
        compare(Theme.cardElevation, table.cardElevation)
        compare(Theme.cardRadius, table.cardRadius)
        compare(Theme.buttonRadius, table.buttonRadius)
        compare(Theme.fontFamily, table.fontFamily)
    }
}
