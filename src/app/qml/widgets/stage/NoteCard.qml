pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A tinted note card of the stage screen: an icon and a heading in one
// colour, the text under them.
Rectangle {
    id: card
    property string icon
    property string heading
    property string text
    property color accent: Theme.brownFrom
    property color textColor: Theme.noteInk
    property int textSize: Theme.sizeSmall
    property color fill: Theme.onColour
    property color edge: Theme.noteEdge

    width: parent ? parent.width : 360
    height: column.height + 32
    radius: Theme.radiusL
    color: fill
    border.color: edge
    border.width: 1

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: Theme.spacingS

        Row {
            spacing: 6
            visible: card.heading.length > 0
            MaterialIcon {
                name: card.icon
                size: 18
                color: card.accent
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "noteHeading"
                text: card.heading
                color: card.accent
                font.pixelSize: Theme.sizeBody
                font.bold: true
                font.family: Theme.fontFamily
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Row {
            width: parent.width
            spacing: Theme.spacingS
            // A card without a heading shows its icon beside the text.
            MaterialIcon {
                visible: card.heading.length === 0
                name: card.icon
                size: 18
                color: card.accent
            }
            Text {
                objectName: "noteText"
                width: parent.width - (card.heading.length === 0 ? 26 : 0)
                text: card.text
                wrapMode: Text.Wrap
                color: card.textColor
                font.pixelSize: card.textSize
                font.family: Theme.fontFamily
                lineHeight: 1.6
            }
        }
    }
}
