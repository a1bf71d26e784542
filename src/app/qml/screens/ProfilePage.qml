import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// Tab page "我的" (placeholder until its screen lands).
Page {
    objectName: "ProfilePage"
    readonly property var theme: ApplicationWindow.window ? ApplicationWindow.window.theme : ({})
    background: Rectangle { color: theme.background !== undefined ? theme.background : "#FDF8F3" }
    header: TitleBar { title: "我的" }

    Card {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        padding: 24
        Label {
            width: parent.width
            text: "你的脚步与设置。"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 16
        }
    }
}
