pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// Stands in for the settings screen until it lands: a title bar and a note.
Page {
    id: screen
    objectName: "SettingsPlaceholderScreen"

    background: Rectangle { color: Theme.background }
    header: TitleBar {
        title: "设置"
        showBack: true
        onBackClicked: Navigation.back()
    }
    Text {
        objectName: "placeholderText"
        anchors.centerIn: parent
        text: "设置即将推出"
        color: Theme.textSmall
        font.pixelSize: Theme.sizeBodyLarge
    }
}
