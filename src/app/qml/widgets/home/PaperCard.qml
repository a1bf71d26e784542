pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A card on the warm paper background: a solid colour, rounded corners, an
// optional thin border and a light elevation. Children go into `content`,
// laid out with `padding` on every side; the card takes their height.
Item {
    id: card
    property color color: Theme.onColour
    property real radius: Theme.radiusXL
    property color borderColor: "transparent"
    property real padding: Theme.spacingL
    property int elevation: 1
    default property alias content: inner.data

    implicitHeight: inner.childrenRect.height + 2 * padding

    Shadow {
        anchors.fill: parent
        radius: card.radius
        visible: card.elevation > 0
        // A short soft shadow just below the card, a little deeper at
        // elevation 2.
        color: Theme.alpha(Theme.black, card.elevation > 1 ? 0.29 : 0.15)
        blur: card.elevation > 1 ? 2.1 : 0.2
        offsetY: card.elevation > 1 ? 1.75 : 1
        spread: card.elevation > 1 ? -1 : 0.25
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
