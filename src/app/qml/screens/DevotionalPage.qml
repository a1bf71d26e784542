pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// Tab page "路灯" (placeholder until its screen lands).
TabPage {
    objectName: "DevotionalPage"
    background: Rectangle { color: Theme.background }
    header: TitleBar { title: "今日亮光" }

    Card {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        padding: 24
        Label {
            width: parent.width
            text: "每天一盏路上的灯。"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Theme.sizeTitleSmall
        }
    }
}
