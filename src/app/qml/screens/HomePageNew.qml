import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// Tab page "首页" (placeholder until its screen lands).
Page {
    objectName: "HomePageNew"
    readonly property var theme: ApplicationWindow.window ? ApplicationWindow.window.theme : ({})
    background: Rectangle { color: theme.background !== undefined ? theme.background : "#FDF8F3" }
    header: TitleBar { title: "Pathwend" }

    Card {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        padding: 24
        Label {
            width: parent.width
            text: "从这里开始这段旅程。"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 16
        }
    }
}
