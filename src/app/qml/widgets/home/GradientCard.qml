pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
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

    Shape {
        id: shape
        anchors.fill: parent
        readonly property real r: Math.max(0, Math.min(box.radius, width / 2, height / 2))
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: shape.width; y2: shape.height
                GradientStop { position: 0; color: box.fromColor }
                GradientStop { position: 1; color: box.toColor }
            }
            startX: shape.r; startY: 0
            PathLine { x: shape.width - shape.r; y: 0 }
            PathArc { x: shape.width; y: shape.r; radiusX: shape.r; radiusY: shape.r }
            PathLine { x: shape.width; y: shape.height - shape.r }
            PathArc { x: shape.width - shape.r; y: shape.height; radiusX: shape.r; radiusY: shape.r }
            PathLine { x: shape.r; y: shape.height }
            PathArc { x: 0; y: shape.height - shape.r; radiusX: shape.r; radiusY: shape.r }
            PathLine { x: 0; y: shape.r }
            PathArc { x: shape.r; y: 0; radiusX: shape.r; radiusY: shape.r }
        }
    }
}
