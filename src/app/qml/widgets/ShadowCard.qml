pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A card with rounded corners, an optional thin border and a soft drawn
// shadow (a Shadow, not an elevation layer: no offscreen pass, so a page of
// these shows in its first frame at once).
// Children go into `content`, laid out with `padding` on every side; the card
// takes their height.
Item {
    id: card
    property color color: Theme.card
    property real radius: Theme.cardRadius
    property color borderColor: "transparent"
    property real padding: Theme.spacingL
    property bool shadow: true
    default property alias content: inner.data

    implicitHeight: inner.childrenRect.height + 2 * padding

    Shadow {
        visible: card.shadow
        anchors.fill: parent
        radius: card.radius
        color: Theme.alpha(Theme.black, 0.27)
        blur: 2.4
        offsetY: 1.75
        spread: -1.25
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
