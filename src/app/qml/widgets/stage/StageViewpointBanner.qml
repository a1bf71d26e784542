pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The stage's core perspective (核心视角) on a gold card, with its theme and
// the number of sections.
Item {
    id: root
    property string perspective
    property string themeLine
    property string countLine

    objectName: "perspectiveBanner"
    width: parent ? parent.width : 360
    height: column.height + 36

    GradientBox {
        anchors.fill: parent
        radius: 14
        from: Theme.goldFrom
        to: Theme.goldBannerTo
    }

    Column {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 10

        Rectangle {
            width: chipRow.width + 20
            height: chipRow.height + 6
            radius: height / 2
            color: Theme.alpha(Theme.onColour, 0.25)
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: Theme.spacingXS
                Text {
                    text: "👁"
                    font.family: "Noto Color Emoji"
                    font.pixelSize: Theme.sizeCaption
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: "核心视角"
                    color: Theme.onColour
                    font.pixelSize: Theme.sizeCaption
                    font.bold: true
                    font.family: Theme.fontFamily
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        Text {
            objectName: "perspectiveText"
            width: parent.width
            text: root.perspective
            wrapMode: Text.Wrap
            color: Theme.onColour
            font.pixelSize: Theme.sizeTitleLarge
            font.bold: true
            font.family: Theme.fontFamily
            lineHeight: 1.3
        }
        Text {
            objectName: "perspectiveTheme"
            visible: text.length > 0
            width: parent.width
            text: root.themeLine
            wrapMode: Text.Wrap
            color: Theme.alpha(Theme.onColour, 0.92)
            font.pixelSize: Theme.sizeSmall
            font.family: Theme.fontFamily
        }
        Text {
            objectName: "perspectiveCount"
            text: root.countLine
            color: Theme.alpha(Theme.onColour, 0.85)
            font.pixelSize: Theme.sizeCaption
            font.family: Theme.fontFamily
        }
    }
}
