import QtQuick
import QtQuick.Layouts
import Pathwend

// One stage on the home page's grid. `stage` is a HomePageModel stage card:
// label, title, subtitle, meta and the gradient and shadow colours.
GradientCard {
    id: card
    property var stage: ({})
    signal clicked()

    readonly property color ink: "#4E3B2C"
    radius: 16
    fromColor: stage.color1 || "#F3E3CE"
    toColor: stage.color2 || "#E2C3A3"
    shadowColor: stage.shadow || "transparent"

    ColumnLayout {
        anchors.centerIn: parent
        width: card.width - 20
        spacing: 3
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Rectangle {
                implicitWidth: labelText.implicitWidth + 10
                implicitHeight: labelText.implicitHeight + 4
                radius: 5
                color: Qt.rgba(1, 1, 1, 0.75)
                Text {
                    id: labelText
                    objectName: "stageLabel"
                    anchors.centerIn: parent
                    text: card.stage.label || ""
                    color: card.ink
                    font.pixelSize: 11
                }
            }
            Text {
                objectName: "stageTitle"
                Layout.fillWidth: true
                text: card.stage.title || ""
                color: card.ink
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Text {
            objectName: "stageSubtitle"
            Layout.fillWidth: true
            visible: text.length > 0
            text: card.stage.subtitle || ""
            color: Qt.rgba(0.306, 0.231, 0.173, 0.85)
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "stageMeta"
            Layout.fillWidth: true
            text: card.stage.meta || ""
            color: Qt.rgba(0.306, 0.231, 0.173, 0.7)
            font.pixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.clicked()
    }
}
