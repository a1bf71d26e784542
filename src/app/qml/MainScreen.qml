import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// The tabbed main screen. The page of a tab is created afresh each time the
// tab is selected; the other pages do not exist meanwhile.
Page {
    id: mainScreen
    objectName: "mainScreen"
    readonly property alias currentIndex: model.currentIndex
    readonly property var theme: ApplicationWindow.window ? ApplicationWindow.window.theme : ({})

    MainScreenModel {
        id: model
        onShowUpdateDialog: info => updateDialog.openWith(info)
    }
    Component.onCompleted: model.start()

    StackView {
        id: stack
        objectName: "mainStack"
        anchors.fill: parent
        initialItem: Loader {
            id: pageLoader
            objectName: "pageLoader"
            sourceComponent: [homeTab, devotionalTab, profileTab][model.currentIndex]
        }
    }

    Component { id: homeTab; HomePageNew { } }
    Component { id: devotionalTab; DevotionalPage { } }
    Component { id: profileTab; ProfilePage { } }

    footer: BottomNavigation {
        tabs: model.tabs
        currentIndex: model.currentIndex
        onTabClicked: index => model.select(index)
    }

    UpdateDialog { id: updateDialog }
}
