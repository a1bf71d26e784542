pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A rounded box filled with a diagonal gradient from its top-left corner to
// its bottom-right corner, optionally casting a soft shadow of its own colour.
Item {
    id: box
    property color fromColor: Theme.brownFrom
    property color toColor: Theme.brownTo
    property real radius: Theme.radiusXL
    property color shadowColor: "transparent"
    property real shadowOffset: 3

    // The shadow: a short blur of the box, moved down.
    Shadow {
        anchors.fill: parent
        radius: box.radius
        color: box.shadowColor
        offsetY: box.shadowOffset
        blur: 0.7
        spread: 0.5
    }

    GradientRect {
        anchors.fill: parent
        radius: box.radius
        from: box.fromColor
        to: box.toColor
        diagonal: true
    }
}
