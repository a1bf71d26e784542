pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// Three figures over their labels, 18 apart.
Row {
    spacing: 18

    component StatItem: Column {
        id: item
        required property string figure
        required property string label
        spacing: Theme.spacingXXS
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: item.figure
            color: WelcomePalette.lightGold
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: item.label
            color: WelcomePalette.alpha(WelcomePalette.tan, 0xE6)
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.letterSpacing: 0.9
        }
    }

    StatItem { figure: "218"; label: "位同行者" }
    StatItem { figure: "2,148"; label: "里" }
    StatItem { figure: "24"; label: "程" }
}
