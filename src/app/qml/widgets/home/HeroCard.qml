pragma ComponentBehavior: Bound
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

    radius: Theme.radiusXXL
    implicitHeight: body.implicitHeight + 40

    ColumnLayout {
        id: body
        x: 20
        y: 20
        width: card.width - 40
        spacing: 6
        RowLayout {
            spacing: Theme.spacingS
            MaterialIcon { name: card.icon; size: 22; color: Theme.onColour }
            Text {
                text: card.label
                color: Theme.onColour
                font.pixelSize: Theme.sizeBodyLarge
                font.bold: true
            }
        }
        Text {
            Layout.fillWidth: true
            text: card.title
            color: Theme.onColour
            font.pixelSize: Theme.sizeTitleLarge
            font.bold: true
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            text: card.line
            color: Theme.alpha(Theme.onColour, card.lineOpacity)
            font.pixelSize: Theme.sizeSmall
            wrapMode: Text.Wrap
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.clicked()
    }
}
