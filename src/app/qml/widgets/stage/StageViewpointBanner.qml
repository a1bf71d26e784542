import QtQuick
import QtQuick.Controls
import Pathwend

// The stage's core perspective (核心视角) on a gold card, with its theme and
// the number of sections.
Item {
    id: root
    property string perspective
    property string themeLine
    property string countLine
    readonly property string fontFamily: ApplicationWindow.window && ApplicationWindow.window.theme
                                         ? ApplicationWindow.window.theme.fontFamily : "SimHei"

    objectName: "perspectiveBanner"
    width: parent ? parent.width : 360
    height: column.height + 36

    GradientBox {
        anchors.fill: parent
        radius: 14
        from: "#FFD4A574"
        to: "#FFC9A96E"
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
            color: Qt.rgba(1, 1, 1, 0.25)
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 4
                Text {
                    text: "👁"
                    font.family: "Noto Color Emoji"
                    font.pixelSize: 12
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: "核心视角"
                    color: "white"
                    font.pixelSize: 12
                    font.bold: true
                    font.family: root.fontFamily
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        Text {
            objectName: "perspectiveText"
            width: parent.width
            text: root.perspective
            wrapMode: Text.Wrap
            color: "white"
            font.pixelSize: 18
            font.bold: true
            font.family: root.fontFamily
            lineHeight: 1.3
        }
        Text {
            objectName: "perspectiveTheme"
            visible: text.length > 0
            width: parent.width
            text: root.themeLine
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.92)
            font.pixelSize: 13
            font.family: root.fontFamily
        }
        Text {
            objectName: "perspectiveCount"
            text: root.countLine
            color: Qt.rgba(1, 1, 1, 0.85)
            font.pixelSize: 12
            font.family: root.fontFamily
        }
    }
}
