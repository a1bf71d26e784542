import QtQuick
import QtQuick.Controls
import QtTest
import Pathwend

// "关联其他设备": the settings row (and why it is off offline), the screen with
// a code, its validity, a link and the device id.
TestCase {
    id: tc
    name: "Pairing"
    when: windowShown
    width: 480
    height: 860

    Component {
        id: appComponent
        Main { visible: true; width: 480; height: 860 }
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

    function openScreen(name) {
        const app = createTemporaryObject(appComponent, tc, { initialDarkMode: false, welcomeStay: true })
        tryVerify(() => findChild(app.contentItem, "welcomeScreen") !== null)
        findChild(app.contentItem, "welcomeScreen").done()
        tryVerify(() => app.navigator !== null)
        verify(Navigation.openPath(name))
        tryVerify(() => app.navigator.depth === 2 && !app.navigator.busy)
        return app
    }

    function test_offlineRowSaysWhy() {
        verify(testSupport.setPreference("api_base_url", ""))
        const app = openScreen("settings")
        const row = findChild(app.navigator.currentItem, "pairRow")
        verify(row)
        tryVerify(() => findText(row, "离线模式下无法关联：请先在“服务器地址”中填写服务器") !== null)
        verify(!row.enabled)
        mouseClick(row)
        compare(app.navigator.depth, 2)
    }

    function test_pairFromTheScreen() {
        verify(testSupport.servePairing())
        const app = openScreen("settings")
        const row = findChild(app.navigator.currentItem, "pairRow")
        tryVerify(() => row.enabled)
        verify(findText(row, "关联其他设备") !== null)
        mouseClick(row)
        tryVerify(() => app.navigator.depth === 3 && !app.navigator.busy)
        const screen = app.navigator.currentItem
        compare(screen.objectName, "PairingScreen")

        tryCompare(findChild(screen, "deviceIdText"), "text", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11")
        mouseClick(findChild(screen, "codeButton"))
        tryCompare(findChild(screen, "codeText"), "text", "ABCDE-FGHJK")
        tryVerify(() => findChild(screen, "codeValidity").text.startsWith("10 分钟内有效"))

        const field = findChild(screen, "codeField")
        field.text = " abcde-fghjk "
        mouseClick(findChild(screen, "linkButton"))
        tryCompare(findChild(screen, "messageText"), "text", "关联成功，阅读记录将在下次同步时合并")
        tryVerify(() => !screen.model.busy)
        waitForRendering(screen)
        verify(testSupport.saveWindow(app, "pairing_light"))
    }
}
