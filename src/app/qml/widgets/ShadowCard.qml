pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A card with rounded corners, an optional thin border and a soft drawn
// shadow. The shadow is two plain rectangles instead of an elevation layer:
// no offscreen pass, so a page of these shows in its first frame at once.
// Children go into `content`, laid out with `padding` on every side; the card
// takes their height.
Item {
    id: card
    property color color: Theme.card
    property real radius: Theme.cardRadius
    property color borderColor: "transparent"
    property real padding: 16
    property bool shadow: true
    default property alias content: inner.data

    implicitHeight: inner.childrenRect.height + 2 * padding

    Rectangle {
        visible: card.shadow
        x: -1
        y: 1
        width: parent.width + 2
        height: parent.height + 2
        radius: card.radius + 1
        color: Theme.alpha(Theme.black, 0.06)
    }
    Rectangle {
        visible: card.shadow
        y: 1
        width: parent.width
        height: parent.height
        radius: card.radius
        color: Theme.alpha(Theme.black, 0.10)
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
