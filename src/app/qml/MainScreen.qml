pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// The tabbed main screen and the owner of navigation. The page of a tab is
// created afresh each time the tab is selected; the other pages do not exist
// meanwhile. Other screens are pushed on `navigator` (a ScreenStack) and
// cover the tab bar. Screens ask for each other through Navigation.
Item {
    id: mainScreen
    objectName: "mainScreen"
    readonly property alias currentIndex: mainModel.currentIndex
    readonly property alias navigator: stack
    readonly property alias updateDialog: updateDialog
    // The progress dialog of the update now running, if any.
    property UpdateProgressDialog updateProgressDialog: null

    MainScreenModel {
        id: mainModel
        onShowUpdateDialog: info => updateDialog.openWith(info)
    }
    // The main screen may be made hidden, ahead of the hand-over: its own
    // work starts when it is first shown.
    Component.onCompleted: _startWhenShown()
    onVisibleChanged: _startWhenShown()
    property bool _started: false
    function _startWhenShown() {
        if (!visible || _started)
            return
        _started = true
        Navigation.stack = stack
        mainModel.start()
        focusLater.restart()
        // --open NAME (or NAME,NAME,…): asked for on the command line, once.
        const path = Navigation.takeStartPath()
        if (path.length > 0)
            Qt.callLater(() => Navigation.openTour(path))
    }

    // The first frame that shows the tab's page with its content: said once
    // in the log, with the time since the hand-over.
    Connections {
        target: mainScreen.Window.window
        enabled: mainScreen.visible && !mainModel.drawnSaid
        function onFrameSwapped() {
            const page = pageLoader.item as TabPage
            if (page && !page.busy)
                mainModel.pageDrawn()
        }
    }

    // Keys that work on every screen: Ctrl+F searches the handbook; Esc and
    // Alt+Left go back (an open dialog takes its own Esc first).
    // The keys go to the screen on top: the tab's page (the home page walks
    // its grid) or the pushed screen. When the item holding them goes away
    // (the welcome screen at the hand-over, a closed popup), they come back here.
    function _focusPage() {
        const page = (stack.depth === 1 ? pageLoader.item : stack.currentItem) as Item
        if (page && !page.activeFocus)
            page.forceActiveFocus()
    }
    Connections {
        target: mainScreen.Window.window
        function onActiveFocusItemChanged() {
            const w = mainScreen.Window.window
            if (w && w.activeFocusItem === w.contentItem)
                focusLater.restart()
        }
    }
    // Once the current event is done (the item losing focus is gone by then).
    Timer {
        id: focusLater
        interval: 0
        onTriggered: mainScreen._focusPage()
    }
    function _popupOpen(): bool {
        const overlay = mainScreen.Overlay.overlay
        if (!overlay)
            return false
        for (let i = 0; i < overlay.children.length; ++i) {
            if (overlay.children[i].visible)
                return true
        }
        return false
    }
    Shortcut {
        objectName: "searchShortcut"
        sequence: "Ctrl+F"
        onActivated: Navigation.open("search")
    }
    Shortcut {
        objectName: "backShortcut"
        sequences: ["Esc", "Alt+Left"]
        enabled: stack.depth > 1
        onActivated: {
            if (!mainScreen._popupOpen())
                Navigation.back()
        }
    }

    Connections {
        target: Navigation
        function onOpenRequested(name: string, id: string) {
            const tab = Navigation.tabIndex(name)
            if (tab < 0)
                return
            stack.pop(null)
            mainModel.select(tab)
        }
    }

    ScreenStack {
        id: stack
        anchors.fill: parent
        initialItem: Page {
            id: tabsPage
            objectName: "tabsPage"
            property bool covered: false
            StackView.onDeactivated: covered = true
            // Back from a pushed screen: the tab page takes the keys back.
            StackView.onActivated: {
                const page = pageLoader.item as TabPage
                if (covered && page)
                    page.shownAgain()
                covered = false
            }
            Loader {
                id: pageLoader
                objectName: "pageLoader"
                anchors.fill: parent
                // Each selection creates the tab's page afresh.
                source: ["screens/HomePageNew.qml", "screens/DevotionalPage.qml",
                         "screens/ProfilePage.qml"][mainModel.currentIndex]
                // The keys go to the tab's page (the home page walks its grid).
                onLoaded: focusLater.restart()
            }
            // Said once at start when the data folder cannot be written; the
            // app runs on in memory.
            header: Label {
                objectName: "storageNotice"
                visible: mainModel.storageNotice.length > 0
                height: visible ? implicitHeight : 0
                text: mainModel.storageNotice
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                padding: Theme.spacingS
                font.pixelSize: 13
                color: Material.color(Material.Brown, Material.Shade800)
                background: Rectangle { color: Material.color(Material.Amber, Material.Shade50) }
            }
            footer: BottomNavigation {
                tabs: mainModel.tabs
                currentIndex: mainModel.currentIndex
                onTabClicked: index => mainModel.select(index)
            }
        }
    }

    // The offer after the scheduled check, and the progress dialog that
    // "立即更新" opens (a fresh one for each attempt).
    UpdateDialog {
        id: updateDialog
        onUpdateRequested: info => mainScreen._startUpdate(info)
    }
    function _startUpdate(info: updateInfo) {
        const d = progressDialog.createObject(mainScreen, { info: info }) as UpdateProgressDialog
        mainScreen.updateProgressDialog = d
        d.open()
    }
    Component {
        id: progressDialog
        UpdateProgressDialog {
            onClosed: destroy()
        }
    }
}
