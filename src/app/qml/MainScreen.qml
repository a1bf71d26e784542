import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// The tabbed main screen. The page of a tab is created afresh each time the
// tab is selected; the other pages do not exist meanwhile. Other screens are
// pushed on the window's navigator (this StackView) and cover the tab bar.
Item {
    id: mainScreen
    objectName: "mainScreen"
    readonly property alias currentIndex: model.currentIndex
    readonly property alias navigator: stack

    MainScreenModel {
        id: model
        onShowUpdateDialog: info => updateDialog.openWith(info)
    }
    Component.onCompleted: {
        if (ApplicationWindow.window)
            ApplicationWindow.window.navigator = stack
        model.start()
    }

    StackView {
        id: stack
        objectName: "navigator"
        anchors.fill: parent
        initialItem: Page {
            objectName: "tabsPage"
            property bool covered: false
            StackView.onDeactivated: covered = true
            // Back from a pushed screen: the tab page may refresh what it shows.
            StackView.onActivated: {
                if (covered && pageLoader.item && typeof pageLoader.item.shownAgain === "function")
                    pageLoader.item.shownAgain()
                covered = false
            }
            Loader {
                id: pageLoader
                objectName: "pageLoader"
                anchors.fill: parent
                sourceComponent: [homeTab, devotionalTab, profileTab][model.currentIndex]
            }
            // Said once at start when the data folder cannot be written; the
            // app runs on in memory.
            header: Label {
                objectName: "storageNotice"
                visible: model.storageNotice.length > 0
                height: visible ? implicitHeight : 0
                text: model.storageNotice
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                padding: 8
                font.pixelSize: 13
                color: Material.color(Material.Brown, Material.Shade800)
                background: Rectangle { color: Material.color(Material.Amber, Material.Shade50) }
            }
            footer: BottomNavigation {
                tabs: model.tabs
                currentIndex: model.currentIndex
                onTabClicked: index => model.select(index)
            }
        }
    }

    Component { id: homeTab; HomePageNew { } }
    Component { id: devotionalTab; DevotionalPage { } }
    Component { id: profileTab; ProfilePage { } }

    UpdateDialog { id: updateDialog }
}
