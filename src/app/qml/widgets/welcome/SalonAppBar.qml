pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The welcome screen's title bar: the small emblem, the name and the salon,
// and at the right the chip with the distance walked together.
Item {
    id: bar
    required property string chipText
    implicitHeight: 54

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: WelcomePalette.alpha(WelcomePalette.tan, 0x2E)
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacingL
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Rectangle {
            width: 34
            height: 34
            radius: 17
            color: WelcomePalette.alpha(WelcomePalette.tan, 0x14)
            anchors.verticalCenter: parent.verticalCenter
            WalkerLogo {
                anchors.centerIn: parent
                size: 30
                glow: false
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text {
                text: "Pathwend"
                color: WelcomePalette.cream
                font.family: WelcomePalette.serifFamily
                font.pixelSize: 16
                font.letterSpacing: 2.2
            }
            Text {
                text: "创业者沙龙"
                color: WelcomePalette.umber
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.letterSpacing: 3.0
            }
        }
    }

    Rectangle {
        objectName: "welcomeChip"
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingL
        anchors.verticalCenter: parent.verticalCenter
        width: chip.implicitWidth + 20
        height: chip.implicitHeight + 8
        radius: Theme.radiusXXL
        color: WelcomePalette.alpha(WelcomePalette.gold, 0x12)
        border.width: 1
        border.color: WelcomePalette.alpha(WelcomePalette.gold, 0x59)
        Text {
            id: chip
            anchors.centerIn: parent
            text: bar.chipText
            color: WelcomePalette.lightGold
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.letterSpacing: 1.1
        }
    }
}
