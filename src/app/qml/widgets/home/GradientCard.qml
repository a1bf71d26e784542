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

    // The box, and its shadow: a short blur of the box, moved down (one
    // picture on the software scene graph, not two).
    GradientRect {
        anchors.fill: parent
        radius: box.radius
        from: box.fromColor
        to: box.toColor
        diagonal: true
        shadowColor: box.shadowColor
        shadowOffsetY: box.shadowOffset
        shadowBlur: 0.7
        shadowSpread: 0.5
    }
}
