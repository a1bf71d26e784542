import QtQuick
import QtQuick.Layouts
import Pathwend

// A full-width card on a diagonal gradient that opens a screen: an icon and a
// label, a bold title and a lighter line.
GradientCard {
    id: card
    property string icon
    property string label
    property string title
    property string line
    property real lineOpacity: 0.8
    signal clicked()

    radius: 20
    implicitHeight: body.implicitHeight + 40

    ColumnLayout {
        id: body
        x: 20
        y: 20
        width: card.width - 40
        spacing: 6
        RowLayout {
            spacing: 8
            MaterialIcon { name: card.icon; size: 22; color: "white" }
            Text {
                text: card.label
                color: "white"
                font.pixelSize: 15
                font.bold: true
            }
        }
        Text {
            Layout.fillWidth: true
            text: card.title
            color: "white"
            font.pixelSize: 18
            font.bold: true
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            text: card.line
            color: Qt.rgba(1, 1, 1, card.lineOpacity)
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.clicked()
    }
}
