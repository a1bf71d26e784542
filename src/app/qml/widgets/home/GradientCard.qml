pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A rounded box filled with a diagonal gradient from its top-left corner to
// its bottom-right corner, optionally casting a soft shadow of its own colour.
Item {
    id: box
    property color fromColor: Theme.brownFrom
    property color toColor: Theme.brownTo
    property real radius: 16
    property color shadowColor: "transparent"
    property real shadowOffset: 3

    // The shadow: a few widening rounded rectangles whose alphas add up to
    // the shadow colour's alpha, which reads as a short blur.
    Repeater {
        model: box.shadowColor.a > 0 ? 3 : 0
        Rectangle {
            required property int index
            readonly property real share: [0.5, 0.3, 0.2][index]
            x: -index
            y: box.shadowOffset - index
            width: box.width + 2 * index
            height: box.height + 2 * index
            radius: box.radius + index
            color: Theme.alpha(box.shadowColor, box.shadowColor.a * share)
        }
    }

    GradientRect {
        anchors.fill: parent
        radius: box.radius
        from: box.fromColor
        to: box.toColor
        diagonal: true
    }
}
