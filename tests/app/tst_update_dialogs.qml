import QtQuick
import QtQuick.Controls
import QtTest
import Pathwend

// The update offer (normal and forced) and the progress dialog (running,
// succeeded, failed) in the real app window, against the HTTPS test server.
TestCase {
    id: tc
    name: "UpdateDialogs"
    when: windowShown

    Component {
        id: appComponent
        Main { visible: true }
    }
    Component {
        id: progressComponent
        UpdateProgressDialog { quitOnSuccess: false }
    }

    function init() { testSupport.resetContext() }

    // The real app on its main screen (offline: no scheduled check).
    function openApp(dark, online) {
        if (!online)
            testSupport.setPreference("api_base_url", "")
        const app = createTemporaryObject(appComponent, tc,
                                          { initialDarkMode: !!dark, welcomeStay: true, width: 900, height: 700 })
        verify(app)
        tryVerify(() => findChild(app.contentItem, "welcomeScreen") !== null)
        findChild(app.contentItem, "welcomeScreen").done()
        tryVerify(() => findChild(app.contentItem, "mainScreen") !== null)
        const main = findChild(app.contentItem, "mainScreen")
        tryVerify(() => app.navigator !== null && !app.navigator.busy)
        // The back action (Escape) is a shortcut of the active window.
        app.requestActivate()
        tryVerify(() => app.active)
        return { app: app, main: main }
    }

    function shoot(app, name) {
        verify(testSupport.settle(app)) // the popup's enter transition done
        verify(testSupport.saveWindow(app, name))
    }

    function offer(force, notes, url, sha) {
        return testSupport.updateInfo({ versionName: "1.0.30", releaseNotes: notes, force: force,
                                        downloadUrl: url || "", sha256: sha || "" })
    }

    function test_normalOffer_data() {
        return [ { tag: "light", dark: false }, { tag: "dark", dark: true } ]
    }
    function test_normalOffer(data) {
        const s = openApp(data.dark)
        const d = s.main.updateDialog
        d.openWith(offer(false, "· 阅读进度同步更稳定\n· 修正了第十二程的表格显示\n· 启动更快 🚀"))
        tryVerify(() => d.opened)
        compare(findChild(d.header, "updateTitle").text, "发现新版本 v1.0.30")
        verify(findChild(d.contentItem, "updateNotesHeading").visible)
        compare(findChild(d.contentItem, "updateNotesHeading").text, "更新内容：")
        verify(!findChild(d.contentItem, "updateForceNote").visible)
        verify(findChild(d.footer, "updateLaterButton").visible)
        compare(findChild(d.footer, "updateLaterButton").text, "以后再说")
        compare(findChild(d.footer, "updateNowButton").text, "立即更新")
        shoot(s.app, "update_offer_" + data.tag)
        // "以后再说" closes it; so do the back action and a tap outside.
        mouseClick(findChild(d.footer, "updateLaterButton"))
        tryVerify(() => !d.visible)
        d.openWith(offer(false, ""))
        tryVerify(() => d.opened)
        compare(findChild(d.contentItem, "updateBody").text, "有新版本可用，建议尽快更新。")
        verify(!findChild(d.contentItem, "updateNotesHeading").visible)
        // The back action reaches the dialog once it has the focus of the
        // active window.
        tryVerify(() => s.app.active && d.activeFocus)
        testSupport.keyClick(s.app, Qt.Key_Escape)
        tryVerify(() => !d.visible)
        d.openWith(offer(false, ""))
        tryVerify(() => d.opened && d.activeFocus)
        mouseClick(d.Overlay.overlay, 10, 10)
        tryVerify(() => !d.visible)
        compare(s.main.updateProgressDialog, null)
    }

    // A server's version name and notes are plain text: markup in them is
    // shown as written, and an image in them is never fetched.
    function test_markupShownAsText() {
        const s = openApp(false)
        const d = s.main.updateDialog
        const name = "<img src=\"http://127.0.0.1:9/x.png\">1.0.30"
        const notes = "<h1>大标题</h1><img src=http://127.0.0.1:9/y.png>"
        d.openWith(testSupport.updateInfo({ versionName: name, releaseNotes: notes, force: false }))
        tryVerify(() => d.opened)
        const title = findChild(d.header, "updateTitle")
        const body = findChild(d.contentItem, "updateBody")
        compare(title.textFormat, Text.PlainText)
        compare(body.textFormat, Text.PlainText)
        compare(title.text, "发现新版本 v" + name)
        compare(body.text, notes)
        shoot(s.app, "update_offer_markup")
        mouseClick(findChild(d.footer, "updateLaterButton"))
        tryVerify(() => !d.visible)
    }

    // Forced: no "以后再说", nothing closes it but "立即更新", which opens the
    // progress dialog; a refused URL ends it at once with "重试".
    function test_forcedOffer() {
        const s = openApp(false)
        const d = s.main.updateDialog
        d.openWith(offer(true, "此版本修正了数据同步的安全问题，请立即更新。", "http://example.com/p.zip", "ab"))
        tryVerify(() => d.opened)
        compare(findChild(d.header, "updateTitle").text, "必须更新到 v1.0.30")
        verify(findChild(d.contentItem, "updateForceNote").visible)
        compare(findChild(d.contentItem, "updateForceNote").text, "此版本为强制更新")
        verify(!findChild(d.footer, "updateLaterButton").visible)
        shoot(s.app, "update_offer_forced")
        testSupport.keyClick(s.app, Qt.Key_Escape)
        mouseClick(d.Overlay.overlay, 10, 10)
        verify(d.opened) // closing would have begun its exit transition at once

        mouseClick(findChild(d.footer, "updateNowButton"))
        tryVerify(() => !d.visible)
        tryVerify(() => s.main.updateProgressDialog !== null)
        const p = s.main.updateProgressDialog
        tryVerify(() => findChild(p.contentItem, "updateResultIcon").visible)
        compare(findChild(p.contentItem, "updateProgressMessage").text, "下载地址不安全，已中止（仅允许 https）")
        compare(findChild(p.contentItem, "updateResultIcon").name, "error")
        compare(findChild(p.footer, "updateProgressButton").text, "重试")
        shoot(s.app, "update_progress_failed")
        mouseClick(findChild(p.footer, "updateProgressButton"))
        tryVerify(() => s.main.updateProgressDialog === null || !s.main.updateProgressDialog.visible)
    }

    function test_progressRunning() {
        const s = openApp(false)
        const base = testSupport.startUpdateServer()
        verify(base.length > 0)
        const p = createTemporaryObject(progressComponent, s.main,
                                        { info: offer(false, "", base + "/dl/slow.zip", testSupport.updatePackageSha256()) })
        compare(findChild(p.contentItem, "updateProgressMessage").text, "准备下载...")
        p.open()
        tryVerify(() => findChild(p.contentItem, "updateProgressMessage").text === "下载中 50%", 10000)
        tryVerify(() => p.opened)
        verify(findChild(p.contentItem, "updateSpinner").visible)
        verify(!findChild(p.contentItem, "updateResultIcon").visible)
        compare(findChild(p.contentItem, "updateProgressBar").value, 0.5)
        verify(!p.footer.visible)
        testSupport.keyClick(s.app, Qt.Key_Escape)
        mouseClick(p.Overlay.overlay, 10, 10)
        // Still fully open (closing would have begun its exit transition); its
        // spinner turns on, so the picture is taken as the dialog stands.
        verify(p.opened)
        verify(testSupport.saveWindow(s.app, "update_progress_running"))
    }

    function test_progressSucceeded() {
        const s = openApp(false)
        const base = testSupport.startUpdateServer()
        const p = createTemporaryObject(progressComponent, s.main,
                                        { info: offer(false, "", base + "/dl/pathwend-30.zip", testSupport.updatePackageSha256()) })
        p.open()
        tryVerify(() => findChild(p.contentItem, "updateResultIcon").visible, 10000)
        compare(findChild(p.contentItem, "updateProgressMessage").text, "正在更新，请稍候...")
        compare(findChild(p.contentItem, "updateResultIcon").name, "check_circle")
        compare(findChild(p.contentItem, "updateProgressBar").value, 1)
        verify(findChild(p.contentItem, "updateProgressNote").visible)
        compare(findChild(p.footer, "updateProgressButton").text, "关闭")
        shoot(s.app, "update_progress_succeeded")
        mouseClick(findChild(p.footer, "updateProgressButton"))
        tryVerify(() => !p.visible)
    }

    // The whole road in the app: the check at start offers the update, the
    // download moves the bar, digest and signature pass, the installer script
    // is written, and the real launcher's answer is shown (no PowerShell on
    // this machine; the package is then removed). A tampered package is
    // refused and removed.
    function test_fromStartToLauncher_data() {
        return [ { tag: "signed", tampered: false }, { tag: "tampered", tampered: true } ]
    }
    function test_fromStartToLauncher(data) {
        testSupport.startUpdateServer()
        testSupport.offerSignedUpdate(data.tampered)
        const s = openApp(false, true)
        const d = s.main.updateDialog
        tryVerify(() => d.opened, 10000)
        compare(findChild(d.header, "updateTitle").text, "发现新版本 v1.0.30")
        mouseClick(findChild(d.footer, "updateNowButton"))
        tryVerify(() => s.main.updateProgressDialog !== null)
        const p = s.main.updateProgressDialog
        p.quitOnSuccess = false
        const bar = findChild(p.contentItem, "updateProgressBar")
        let seen = []
        const watch = () => { if (seen.indexOf(bar.value) < 0) seen.push(bar.value) }
        bar.valueChanged.connect(watch)
        tryVerify(() => findChild(p.contentItem, "updateResultIcon").visible, 15000)
        bar.valueChanged.disconnect(watch)
        verify(seen.length >= 3, "the bar moved: " + JSON.stringify(seen))
        if (data.tampered) {
            compare(findChild(p.contentItem, "updateProgressMessage").text, "文件校验失败，请重新下载")
            verify(!testSupport.downloadedPackageExists())
            verify(!testSupport.installerScriptWritten())
        } else {
            compare(findChild(p.contentItem, "updateProgressMessage").text, "启动更新器失败")
            // A package the installer could not take is not left behind.
            verify(!testSupport.downloadedPackageExists())
            verify(testSupport.installerScriptWritten())
        }
        compare(findChild(p.footer, "updateProgressButton").text, "重试")
        shoot(s.app, "update_road_" + data.tag)
    }
}
