pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material.impl

// A card on the warm paper background: a solid colour, rounded corners, an
// optional thin border and a light elevation. Children go into `content`,
// laid out with `padding` on every side; the card takes their height.
Item {
    id: card
    property color color: "white"
    property real radius: 16
    property color borderColor: "transparent"
    property real padding: 16
    property int elevation: 1
    default property alias content: inner.data

    implicitHeight: inner.childrenRect.height + 2 * padding

    Rectangle {
        anchors.fill: parent
        color: card.color
        radius: card.radius
        border.width: card.borderColor.a > 0 ? 1 : 0
        border.color: card.borderColor
        layer.enabled: card.elevation > 0
        layer.effect: ElevationEffect { elevation: card.elevation }
    }
    Item {
        id: inner
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: childrenRect.height
    }
}
