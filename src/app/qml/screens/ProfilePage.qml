pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// Tab page "我的" (placeholder until its screen lands).
TabPage {
    objectName: "ProfilePage"
    background: Rectangle { color: Theme.background }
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
            font.pixelSize: Theme.sizeTitleSmall
        }
    }
}
