pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The next salon meeting: fixed texts, the live countdown and the seats.
// Only the four countdown values change.
Item {
    id: card
    required property string days
    required property string hours
    required property string minutes
    required property string seconds

    implicitHeight: body.implicitHeight + 28

    Shadow {
        anchors.fill: parent
        radius: 18
        color: WelcomePalette.alpha(WelcomePalette.shadow, 0x59)
        offsetY: 12
        blur: 30
    }
    GradientPanel {
        anchors.fill: parent
        radius: 18
        startColor: WelcomePalette.cardFrom
        endColor: WelcomePalette.cardTo
        diagonal: true
        borderColor: WelcomePalette.alpha(WelcomePalette.tan, 0x2E)
        borderWidth: 1
        glowColor: WelcomePalette.alpha(WelcomePalette.gold, 0x29)
        glowDiameter: 130
        glowOverhang: 46
    }

    Column {
        id: body
        x: 14
        y: 14
        width: card.width - 28

        Row {
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 1
                color: WelcomePalette.gold
            }
            Text {
                text: "下一场 · 三日后"
                color: WelcomePalette.gold
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.letterSpacing: 3.4
            }
        }
        Item { width: 1; height: 8 }
        Rectangle {
            width: chip.implicitWidth + 20
            height: chip.implicitHeight + 8
            radius: 6
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: WelcomePalette.lightGold }
                GradientStop { position: 1; color: WelcomePalette.gold }
            }
            Text {
                id: chip
                anchors.centerIn: parent
                text: "第 22 程 · 薪火"
                color: WelcomePalette.ink
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.bold: true
                font.letterSpacing: 2.4
            }
        }
        Item { width: 1; height: 8 }
        Text {
            text: "把火传下去"
            color: WelcomePalette.cream
            font.family: WelcomePalette.serifFamily
            font.pixelSize: 24
            font.letterSpacing: 2.4
        }
        Item { width: 1; height: 4 }
        Text {
            text: "当你的公司活过了最难的一年"
            color: WelcomePalette.tan
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Item { width: 1; height: 10 }
        Text {
            readonly property string strong: "<span style=\"color:" + WelcomePalette.css(WelcomePalette.tan) + "; font-weight:600\">"
            width: parent.width
            textFormat: Text.RichText
            text: strong + "周五 19:30</span> · 老城墙下篝火场（线下）<br>本期同路人：" + strong
                  + "创业者 × 过来人 × 带路人</span>"
            color: WelcomePalette.umber
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.letterSpacing: 1.1
            lineHeight: 1.7
        }
        Item { width: 1; height: 12 }
        Row {
            id: countdown
            objectName: "welcomeCountdown"
            spacing: Theme.spacingS
            readonly property real cellWidth: (body.width - 3 * spacing) / 4
            CountdownCell { width: countdown.cellWidth; value: card.days; label: "天" }
            CountdownCell { width: countdown.cellWidth; value: card.hours; label: "时" }
            CountdownCell { width: countdown.cellWidth; value: card.minutes; label: "分" }
            CountdownCell { width: countdown.cellWidth; value: card.seconds; label: "秒" }
        }
        Item { width: 1; height: 12 }
        Item {
            width: parent.width
            height: Math.max(seats.implicitHeight, left.implicitHeight)
            Text {
                id: seats
                readonly property string strong: "<span style=\"color:" + WelcomePalette.css(WelcomePalette.lightGold) + "; font-weight:600\">"
                textFormat: Text.RichText
                text: "已到 " + strong + "37</span> / 40 席"
                color: WelcomePalette.tan
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.letterSpacing: 0.9
            }
            Text {
                id: left
                anchors.right: parent.right
                text: "余 3 席"
                color: WelcomePalette.tan
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.letterSpacing: 0.9
            }
        }
        Item { width: 1; height: 6 }
        Item {
            width: parent.width
            height: 5
            Rectangle {
                anchors.fill: parent
                radius: Theme.radiusS
                color: WelcomePalette.alpha(WelcomePalette.tan, 0x24)
            }
            Shadow {
                width: parent.width * 0.925
                height: parent.height
                radius: Theme.radiusS
                color: WelcomePalette.alpha(WelcomePalette.gold, 0x80)
                blur: 8
            }
            Rectangle {
                width: parent.width * 0.925
                height: parent.height
                radius: Theme.radiusS
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: WelcomePalette.gold }
                    GradientStop { position: 1; color: WelcomePalette.lightGold }
                }
            }
        }
        Item { width: 1; height: 16 }
        Item {
            width: parent.width
            height: join.implicitHeight + 28
            Shadow {
                anchors.fill: parent
                radius: 14
                color: WelcomePalette.alpha(WelcomePalette.gold, 0x47)
                offsetY: 8
                blur: 22
            }
            Rectangle {
                anchors.fill: parent
                radius: 14
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: WelcomePalette.lightGold }
                    GradientStop { position: 1; color: WelcomePalette.gold }
                }
            }
            Text {
                id: join
                anchors.centerIn: parent
                text: "我 要 同 行"
                color: WelcomePalette.ink
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.bold: true
                font.letterSpacing: 4.5
            }
        }
    }

    component CountdownCell: Rectangle {
        id: cell
        required property string value
        required property string label
        height: cellColumn.implicitHeight + 14
        radius: Theme.radiusL
        color: WelcomePalette.alpha(WelcomePalette.night, 0xB3)
        border.width: 1
        border.color: WelcomePalette.alpha(WelcomePalette.tan, 0x2E)
        Column {
            id: cellColumn
            y: 8
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spacingXXS
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: cell.value
                color: WelcomePalette.lightGold
                font.family: WelcomePalette.serifFamily
                font.pixelSize: 22
                lineHeight: 1.1
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: cell.label
                color: WelcomePalette.umber
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.letterSpacing: 2.0
            }
        }
    }
}
