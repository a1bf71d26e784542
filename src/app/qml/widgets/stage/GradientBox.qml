pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// A rounded box filled with a two-colour gradient from its top-left to its
// bottom-right corner, with an optional border drawn inside its edge.
Shape {
    id: box
    property color from: "white"
    property color to: "white"
    property real radius: 12
    property color borderColor: "transparent"
    property real borderWidth: 0

    readonly property real _b: borderWidth / 2
    readonly property real _r: Math.max(0, Math.min(radius, width / 2 - _b, height / 2 - _b))

    // Multisampling smooths the rounded corners of the filled path.
    layer.enabled: true
    layer.samples: 4

    ShapePath {
        strokeColor: box.borderWidth > 0 ? box.borderColor : "transparent"
        strokeWidth: box.borderWidth > 0 ? box.borderWidth : -1
        fillGradient: LinearGradient {
            x1: 0; y1: 0
            x2: box.width; y2: box.height
            GradientStop { position: 0; color: box.from }
            GradientStop { position: 1; color: box.to }
        }
        startX: box._b + box._r; startY: box._b
        PathLine { x: box.width - box._b - box._r; y: box._b }
        PathArc { x: box.width - box._b; y: box._b + box._r; radiusX: box._r; radiusY: box._r }
        PathLine { x: box.width - box._b; y: box.height - box._b - box._r }
        PathArc { x: box.width - box._b - box._r; y: box.height - box._b; radiusX: box._r; radiusY: box._r }
        PathLine { x: box._b + box._r; y: box.height - box._b }
        PathArc { x: box._b; y: box.height - box._b - box._r; radiusX: box._r; radiusY: box._r }
        PathLine { x: box._b; y: box._b + box._r }
        PathArc { x: box._b + box._r; y: box._b; radiusX: box._r; radiusY: box._r }
    }
}
