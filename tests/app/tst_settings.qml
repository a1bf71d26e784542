import QtQuick
import QtQuick.Controls
import QtTest
import Pathwend

// The settings screen, its dialogs, and the account deletion, privacy policy
// and contact screens, in the light and the dark theme.
TestCase {
    id: tc
    name: "Settings"
    when: windowShown
    width: 480
    height: 860

    Component {
        id: appComponent
        Main { visible: true; width: 480; height: 860 }
    }

    // Scrolls the settings until the named control is in view, then clicks it
    // (the screen is taller than the window).
    function clickInView(screen, name) {
        const item = findChild(screen, name)
        const flick = findChild(screen, "settingsScroll")
        const y = item.mapToItem(flick.contentItem, 0, 0).y
        flick.contentY = Math.max(0, Math.min(y - 40, flick.contentHeight - flick.height))
        tryVerify(() => item.mapToItem(flick, 0, item.height).y <= flick.height)
        mouseClick(item)
    }

    function init() { testSupport.resetContext() }

    function findText(item, text) {
        if (!item)
            return null
        if (item.text === text && item.visible)
            return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findText(kids[i], text)
            if (found)
                return found
        }
        return null
    }

    // The app on its main screen with `name` pushed.
    function openScreen(dark, name) {
        const app = createTemporaryObject(appComponent, tc, { initialDarkMode: dark, welcomeStay: true })
        tryVerify(() => findChild(app.contentItem, "welcomeScreen") !== null)
        findChild(app.contentItem, "welcomeScreen").done()
        tryVerify(() => app.navigator !== null)
        verify(Navigation.openPath(name))
        tryVerify(() => app.navigator.depth === 2 && !app.navigator.busy)
        return app
    }
    function shoot(app, file) {
        verify(testSupport.settle(app))
        const shot = grabImage(app.contentItem)
        shot.save(testSupport.shotsDir + "/" + file + ".png")
    }

    function test_settingsRows_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }
    function test_settingsRows(data) {
        testSupport.setPreference("update_frequency", "hourly")
        testSupport.setPreference("update_only_wifi", false)
        const app = openScreen(data.dark, "settings")
        const screen = app.navigator.currentItem
        compare(screen.objectName, "SettingsScreen")
        const content = app.contentItem
        for (const t of ["设置", "深色模式", "适合夜间阅读，保护眼睛", "服务器地址", "点击配置后端地址", "自动更新",
                         "检查更新", "手动检查是否有新版本", "清除缓存", "点击清除", "隐私政策", "联系我们", "注销账号", "退出登录"])
            verify(findText(content, t) !== null, t)
        // An unknown frequency shows as daily.
        verify(findText(content, "频率: 每日检查 · 仅WiFi: 关") !== null)
        if (data.dark) {
            // The switch shows the settings' choice: store it as the root does.
            app.appRoot.toggleDarkMode(true)
            tryVerify(() => testSupport.secureValue("dark_mode") === "true")
        }
        tryCompare(findChild(screen, "darkModeSwitch"), "checked", data.dark)
        shoot(app, "settings_" + data.tag)

        // The update settings dialog: no radio selected for the unknown value.
        mouseClick(findChild(screen, "updateRow"))
        const dlg = screen.updateSettingsDialog
        tryCompare(dlg, "opened", true)
        for (const v of ["immediate", "daily", "weekly", "manual"])
            verify(!findChild(dlg.contentItem, "frequency_" + v).checked, v)
        shoot(app, "settings_update_dialog_" + data.tag)
        mouseClick(findChild(dlg.contentItem, "frequency_weekly"))
        mouseClick(findChild(dlg.footer, "updateSettingsSave"))
        tryCompare(dlg, "visible", false)
        verify(findText(content, "频率: 每周检查 · 仅WiFi: 关") !== null)
        tryCompare(screen.snackBar, "visible", true)
        compare(screen.snackBar.text, "更新设置已保存")
        shoot(app, "settings_snackbar_" + data.tag)

        // The address editor.
        mouseClick(findChild(screen, "serverRow"))
        tryCompare(screen.addressDialog, "opened", true)
        shoot(app, "settings_address_dialog_" + data.tag)
        findChild(screen.addressDialog.contentItem, "addressField").text = "  https://sync.example.org  "
        mouseClick(findChild(screen.addressDialog.footer, "addressSave"))
        tryCompare(screen.addressDialog, "visible", false)
        tryCompare(screen.snackBar, "text", "已保存：https://sync.example.org")

        // The manual check finds a newer build: the offer dialog.
        verify(testSupport.serveUpdateCheck('{"update_available":true,"latest":{"version_name":"1.2.0",'
                                            + '"version_code":30,"download_url":"/dl/Pathwend-1.2.0.zip",'
                                            + '"release_notes":"修复若干问题，<b>阅读</b>更流畅。"}}'))
        mouseClick(findChild(screen, "checkRow"))
        tryCompare(screen.offerDialog, "opened", true, 5000)
        compare(screen.offerDialog.header.text, "发现新版本 v1.2.0")
        // The server's words as plain text: markup is shown as written.
        compare(screen.offerDialog.header.textFormat, Text.PlainText)
        compare(findChild(screen.offerDialog.contentItem, "offerText").textFormat, Text.PlainText)
        compare(findChild(screen.offerDialog.contentItem, "offerText").text, "修复若干问题，<b>阅读</b>更流畅。")
        shoot(app, "settings_offer_dialog_" + data.tag)
        mouseClick(findChild(screen.offerDialog.footer, "offerUpdate"))
        tryCompare(screen.offerDialog, "visible", false)
        compare(testSupport.openedUrls().length, 1)
        verify(testSupport.openedUrls()[0].endsWith("/dl/Pathwend-1.2.0.zip"))
        // Nothing newer: only then "当前已是最新版本".
        verify(testSupport.serveUpdateCheck('{"update_available":false}'))
        mouseClick(findChild(screen, "checkRow"))
        tryCompare(screen.snackBar, "text", "当前已是最新版本", 5000)
        // Log-out asks first; "取消" keeps everything.
        const stored = screen.model.serverAddressForEditor()
        clickInView(screen, "logOutButton")
        tryCompare(screen.logOutDialog, "opened", true)
        shoot(app, "settings_logout_dialog_" + data.tag)
        mouseClick(findChild(screen.logOutDialog.footer, "logOutCancel"))
        tryCompare(screen.logOutDialog, "visible", false)
        compare(screen.model.serverAddressForEditor(), stored)
        clickInView(screen, "logOutButton")
        tryCompare(screen.logOutDialog, "opened", true)
        mouseClick(findChild(screen.logOutDialog.footer, "logOutConfirm"))
        tryCompare(screen.snackBar, "text", "已退出登录")
        verify(screen.model.serverAddressForEditor() !== stored)
    }

    // The dark switch and its row: the app's theme follows either, also
    // when the store refuses the write, which is then said.
    function test_darkSwitch_data() {
        return [{ tag: "switch, stored", target: "darkModeSwitch", fail: false },
                { tag: "row, stored", target: "darkModeRow", fail: false },
                { tag: "switch, store refuses", target: "darkModeSwitch", fail: true },
                { tag: "row, store refuses", target: "darkModeRow", fail: true }]
    }
    function test_darkSwitch(data) {
        const app = openScreen(false, "settings")
        const screen = app.navigator.currentItem
        const darkSwitch = findChild(screen, "darkModeSwitch")
        testSupport.setSecureFailWrites(data.fail)
        for (const dark of [true, false]) {
            mouseClick(findChild(screen, data.target))
            tryCompare(darkSwitch, "checked", dark)
            compare(app.appRoot.darkMode, dark)
            compare(Theme.dark, dark)
            if (data.fail) {
                tryCompare(screen.snackBar, "text", "主题设置未能保存，下次启动将恢复原设置")
                compare(testSupport.secureValue("dark_mode"), "")
            } else {
                tryVerify(() => testSupport.secureValue("dark_mode") === (dark ? "true" : "false"))
            }
            if (dark && data.fail)
                shoot(app, "settings_theme_not_saved")
        }
    }

    function test_accountDelete_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }
    function test_accountDelete(data) {
        testSupport.setPreference("read_map", "{\"stage_01.1.1\":1}")
        testSupport.setPreference("api_base_url", "") // offline: nothing to ask
        const app = openScreen(data.dark, "settings")
        Navigation.open("account-delete")
        tryVerify(() => app.navigator.depth === 3 && !app.navigator.busy)
        const screen = app.navigator.currentItem
        compare(screen.objectName, "AccountDeleteScreen")
        for (const t of ["此操作不可逆，请谨慎操作", "我已知晓上述影响，确认注销", "确认注销账号", "取消，返回 App"])
            verify(findText(screen, t) !== null, t)
        const button = findChild(screen, "deleteButton")
        verify(!button.enabled)
        shoot(app, "account_delete_" + data.tag)
        const box = findChild(screen, "confirmBox")
        mouseClick(box)
        verify(button.enabled)
        mouseClick(box)
        verify(!button.enabled)
        mouseClick(box)
        mouseClick(button)
        verify(!button.enabled)
        tryCompare(screen.doneDialog, "opened", true)
        compare(findChild(screen.doneDialog.contentItem, "doneText").text,
                "您的本地数据已清除。\n如需重新使用，请重新打开 App。")
        // Not dismissable: Esc and a tap outside leave it open.
        keyClick(Qt.Key_Escape)
        mouseClick(app.contentItem, 5, 5)
        // A dialog that began to close would no longer be opened: its exit
        // transition starts at once. The delete button's spinner goes on
        // behind it, so the picture is taken as the dialog stands.
        verify(screen.doneDialog.opened)
        verify(testSupport.saveWindow(app, "account_deleted_dialog_" + data.tag))
        mouseClick(findChild(screen.doneDialog.footer, "okButton"))
        tryVerify(() => app.navigator.depth === 1 && !app.navigator.busy)
        verify(findChild(app.contentItem, "mainScreen") !== null)
    }

    function test_policyAndContact_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }
    function test_policyAndContact(data) {
        let app = openScreen(data.dark, "privacy")
        let screen = app.navigator.currentItem
        compare(screen.objectName, "PrivacyPolicyScreen")
        for (const t of ["最后更新：2026年9月16日 · 生效版本 V2", "一、我们收集的信息", "五、数据留存与注销账号", "十一、联系我们"])
            verify(findText(screen, t) !== null, t)
        shoot(app, "privacy_" + data.tag)
        const flick = findChild(screen, "policyScroll")
        flick.contentY = flick.contentHeight - flick.height
        shoot(app, "privacy_end_" + data.tag)
        verify(findText(screen, "十一、联系我们") !== null)
        let contact = ""
        const sections = findChild(screen, "policySections")
        for (let i = 0; i < sections.count; ++i)
            if (sections.itemAt(i).heading === "十一、联系我们")
                contact = sections.itemAt(i).body
        verify(contact.indexOf(ContactInfo.supportEmail) > 0, contact)
        app.destroy()

        app = openScreen(data.dark, "contact")
        screen = app.navigator.currentItem
        compare(screen.objectName, "ContactScreen")
        verify(findText(screen, "电子邮件") !== null)
        verify(findText(screen, "微信公众号") !== null)
        verify(findChild(screen, "supportEmail").text.indexOf("@") > 0)
        compare(findChild(screen, "publicAccount").text, "Pathwend")
        shoot(app, "contact_" + data.tag)
    }
}
