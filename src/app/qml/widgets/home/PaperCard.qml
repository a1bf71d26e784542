pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A card on the warm paper background: a solid colour, rounded corners, an
// optional thin border and a light elevation. Children go into `content`,
// laid out with `padding` on every side; the card takes their height.
Item {
    id: card
    property color color: Theme.onColour
    property real radius: 16
    property color borderColor: "transparent"
    property real padding: 16
    property int elevation: 1
    default property alias content: inner.data

    implicitHeight: inner.childrenRect.height + 2 * padding

    CardShadow {
        anchors.fill: parent
        radius: card.radius
        elevation: card.elevation
    }
    Rectangle {
        anchors.fill: parent
        color: card.color
        radius: card.radius
        border.width: card.borderColor.a > 0 ? 1 : 0
        border.color: card.borderColor
    }
    Item {
        id: inner
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: childrenRect.height
    }
}
