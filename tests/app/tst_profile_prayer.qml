import QtQuick
import QtQuick.Controls
import QtTest
import Pathwend

// The "我的" tab, the prayer list it opens and the settings stand-in, inside
// the real app.
TestCase {
    id: tc
    name: "ProfilePrayer"
    when: windowShown

    Component {
        id: appComponent
        Main { visible: true }
    }

    readonly property double now: new Date(2026, 11, 15, 9, 30, 0).getTime()

    function init() {
        testSupport.resetContext()
        testSupport.setNow(now)
    }

    function text(root, name) {
        const item = findChild(root, name)
        verify(item, "no item " + name)
        return item.text
    }
    function shoot(item, name) {
        verify(testSupport.settle(item.Window.window))
        grabImage(item).save(testSupport.shotsDir + "/" + name + ".png")
    }

    function openProfile(dark) {
        const app = createTemporaryObject(appComponent, tc,
                                          { initialDarkMode: !!dark, welcomeStay: true, width: 900, height: 760 })
        verify(app)
        tryVerify(() => findChild(app.contentItem, "welcomeScreen") !== null)
        findChild(app.contentItem, "welcomeScreen").done()
        tryVerify(() => findChild(app.contentItem, "mainScreen") !== null)
        const main = findChild(app.contentItem, "mainScreen")
        mouseClick(findChild(main, "navItem2"))
        tryVerify(() => findChild(main, "ProfilePage") !== null)
        const page = findChild(main, "ProfilePage")
        tryCompare(page.model, "state", ProfilePageModel.Loaded)
        return { app: app, page: page, nav: app.navigator }
    }

    function push(s, item, name) {
        mouseClick(item)
        tryCompare(s.nav, "depth", 2)
        tryVerify(() => !s.nav.busy)
        compare(s.nav.currentItem.objectName, name)
        return s.nav.currentItem
    }
    function back(s) {
        mouseClick(findChild(s.nav.currentItem.header, "backButton"))
        tryCompare(s.nav, "depth", 1)
        tryVerify(() => !s.nav.busy)
    }
    function openPrayers(s) {
        const screen = push(s, findChild(s.page, "menu_prayer"), "PrayerScreen")
        tryCompare(screen.model, "state", PrayerScreenModel.Ready)
        return screen
    }
    function cardTitles(screen) {
        const out = []
        for (let i = 0; findChild(screen, "prayerCard" + i); ++i)
            out.push(text(findChild(screen, "prayerCard" + i), "prayerTitle"))
        return out
    }
    function addPrayer(screen, title, details) {
        mouseClick(findChild(screen, "addPrayerButton"))
        tryCompare(screen.sheet, "opened", true)
        findChild(screen.sheet.contentItem, "prayerTitleField").text = title
        findChild(screen.sheet.contentItem, "prayerDetailField").text = details
        mouseClick(findChild(screen.sheet.contentItem, "submitPrayerButton"))
        tryCompare(screen.sheet, "visible", false)
    }

    function themes_data() { return [{ tag: "light", dark: false }, { tag: "dark", dark: true }] }

    // Marks of this week (and one older) make the strip's count.
    function test_profile_data() { return themes_data() }
    function test_profile(data) {
        const day = 24 * 3600 * 1000
        testSupport.setPreference("read_map", JSON.stringify({
            "stage_01.1.1": now - day, "stage_01.1.2": now - 2 * day, "stage_02.2.1": now - 3600000,
            "stage_02.2.2": now - 8 * day }))
        const s = openProfile(data.dark)
        compare(s.page.header.title, "我的")
        compare(text(s.page, "profileName"), "行者")
        verify(findChild(s.page, "avatar").visible)
        const s0 = findChild(s.page, "stat0"), s1 = findChild(s.page, "stat1")
        compare([s0.figure, s0.label, s1.figure, s1.label], ["0", "光照天数", "0", "发表帖子"])
        verify(findChild(s.page, "weeklyStrip").visible)
        compare(text(s.page, "weeklyText"), "本周已读：3 里路")
        shoot(s.app.contentItem, "profile_" + data.tag)
    }

    // Nothing read: the strip shows 0. The gear opens the settings screen,
    // and coming back leaves the page as it was.
    function test_settingsAndBack() {
        const s = openProfile(false)
        compare(text(s.page, "weeklyText"), "本周已读：0 里路")
        const settings = push(s, findChild(s.page.header, "settingsButton"), "SettingsScreen")
        compare(settings.header.title, "设置")
        shoot(s.app.contentItem, "settings_from_profile_light")
        testSupport.setPreference("read_map", JSON.stringify({ "stage_01.1.1": now }))
        back(s)
        compare(text(s.page, "weeklyText"), "本周已读：0 里路")
    }

    // Two active cards of three; the pills are labels.
    function test_prayerList_data() { return themes_data() }
    function test_prayerList(data) {
        const s = openProfile(data.dark)
        const screen = openPrayers(s)
        compare(screen.header.title, "我的祷告")
        compare(cardTitles(screen), ["公司融资顺利", "家庭平安"])
        compare(text(findChild(screen, "prayerCard0"), "prayerDate"), "2026-03-15")
        compare(text(findChild(screen, "prayerCard1"), "prayerDate"), "2026-03-20")
        shoot(s.app.contentItem, "prayer_list_" + data.tag)

        mouseClick(findChild(screen, "addPrayerButton"))
        tryCompare(screen.sheet, "opened", true)
        findChild(screen.sheet.contentItem, "prayerTitleField").text = "新的合伙人"
        shoot(s.app.contentItem, "prayer_sheet_" + data.tag)
        screen.sheet.close()
        tryCompare(screen.sheet, "visible", false)
        compare(cardTitles(screen).length, 2)
    }

    // A prayer with a title is added at the end, dated today, and is still
    // there after reopening the list and after a restart; an empty one adds nothing.
    function test_addPrayer() {
        let s = openProfile(false)
        let screen = openPrayers(s)
        addPrayer(screen, "  ", "只有说明")
        compare(cardTitles(screen), ["公司融资顺利", "家庭平安"])
        addPrayer(screen, "新的合伙人", "求神预备")
        compare(cardTitles(screen), ["公司融资顺利", "家庭平安", "新的合伙人"])
        const added = findChild(screen, "prayerCard2")
        compare(text(added, "prayerDate"), "2026-12-15")
        compare(text(added, "prayerContent"), "求神预备")
        verify(!findChild(added, "categoryChip").visible)
        shoot(s.app.contentItem, "prayer_added_light")

        back(s)
        screen = openPrayers(s)
        compare(cardTitles(screen), ["公司融资顺利", "家庭平安", "新的合伙人"])

        testSupport.restartContext()
        s = openProfile(false)
        screen = openPrayers(s)
        compare(cardTitles(screen), ["公司融资顺利", "家庭平安", "新的合伙人"])
    }

    // The new screens open by name, as --open NAME does.
    function test_openByName_data() {
        return [{ tag: "devotional", screen: "DevotionalDetailScreen" },
                { tag: "prayer", screen: "PrayerScreen" },
                { tag: "settings", screen: "SettingsScreen" }]
    }
    function test_openByName(data) {
        const s = openProfile(false)
        verify(Navigation.openPath(data.tag))
        tryVerify(() => !s.nav.busy && s.nav.depth === 2)
        compare(s.nav.currentItem.objectName, data.screen)
        Navigation.back()
        tryVerify(() => !s.nav.busy && s.nav.depth === 1)
    }
}
