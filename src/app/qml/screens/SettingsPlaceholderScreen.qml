pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// Stands in for the settings screen until it lands: a title bar and a note.
Page {
    id: screen
    objectName: "SettingsPlaceholderScreen"
    readonly property var theme: ApplicationWindow.window ? ApplicationWindow.window.theme : ({})

    function close() {
        const nav = screen.StackView.view
            || (ApplicationWindow.window ? ApplicationWindow.window.navigator : null)
        if (nav)
            nav.pop()
    }

    background: Rectangle { color: screen.theme.background }
    header: TitleBar {
        title: "设置"
        showBack: true
        onBackClicked: screen.close()
    }
    Text {
        objectName: "placeholderText"
        anchors.centerIn: parent
        text: "设置即将推出"
        color: screen.theme.textSmall
        font.pixelSize: 15
    }
}
