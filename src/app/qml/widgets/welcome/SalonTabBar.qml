pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// An imitation of the main screen's tab bar, the first item active. Its items
// do nothing of their own: a tap on it enters like any tap.
Rectangle {
    id: bar
    implicitHeight: 62
    color: WelcomePalette.tabBar

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: WelcomePalette.alpha(WelcomePalette.tan, 0x2E)
    }

    Row {
        anchors.fill: parent
        TabItem { width: bar.width / 3; icon: "home"; label: "首页"; active: true }
        TabItem { width: bar.width / 3; icon: "menu_book"; label: "路灯"; active: false }
        TabItem { width: bar.width / 3; icon: "person"; label: "我的"; active: false }
    }

    component TabItem: Item {
        id: item
        required property string icon
        required property string label
        required property bool active
        height: bar.height

        // The active mark: a 26 × 2.5 bar at the very top, rounded below.
        Item {
            visible: item.active
            anchors.horizontalCenter: parent.horizontalCenter
            width: 26
            height: 2.5
            Shadow {
                anchors.fill: parent
                radius: 0
                color: WelcomePalette.alpha(WelcomePalette.gold, 0x8C)
                blur: 8
                offsetY: 2
            }
            Item {
                anchors.fill: parent
                clip: true
                Rectangle {
                    y: -3
                    width: parent.width
                    height: parent.height + 3
                    radius: 3
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: WelcomePalette.gold }
                        GradientStop { position: 1; color: WelcomePalette.lightGold }
                    }
                }
            }
        }
        MaterialIcon {
            id: glyph
            y: 9
            anchors.horizontalCenter: parent.horizontalCenter
            name: item.icon
            size: 21
            height: 21
            color: item.active ? WelcomePalette.gold : WelcomePalette.umber
        }
        Text {
            anchors.top: glyph.bottom
            anchors.topMargin: Theme.spacingXS
            anchors.horizontalCenter: parent.horizontalCenter
            text: item.label
            color: item.active ? WelcomePalette.gold : WelcomePalette.umber
            font.family: Theme.fontFamily
            // 9.5 px: pixel sizes are whole numbers, point sizes are not (96 dpi).
            font.pointSize: 9.5 * 0.75
            font.letterSpacing: 2.2
        }
    }
}
