pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The Material style's elevation shadow, drawn as three soft boxes under the
// item it fills instead of the style's own effect, which draws its control
// through two offscreen layers and a shader (nothing at all under the
// software scene graph). Put it in a control's background with the style's
// layer turned off:
//     background.layer.enabled: false
//     MaterialShadow { parent: control.background; elevation: control.Material.elevation }
// (a button: `control.enabled ? control.Material.elevation : 0`, as the style
// draws no shadow under a disabled one).
// The three shadows per elevation (offset, blur, spread) are those of the
// Material guidelines; a level between two listed ones takes the lower one.
Item {
    id: shadow
    property int elevation: 0
    property real radius: parent && parent instanceof Rectangle ? (parent as Rectangle).radius : 0

    anchors.fill: parent
    z: -1
    visible: elevation > 0

    readonly property var levels: [
        [0, []],
        [1, [[1, 3, 0], [1, 1, 0], [2, 1, -1]]],
        [2, [[1, 5, 0], [2, 2, 0], [3, 1, -2]]],
        [6, [[3, 5, -1], [6, 10, 0], [1, 18, 0]]],
        [8, [[5, 5, -3], [8, 10, 1], [3, 14, 2]]],
        [12, [[7, 8, -4], [12, 17, 2], [5, 22, 4]]],
        [16, [[8, 10, -5], [16, 24, 2], [6, 30, 5]]],
        [24, [[11, 15, -7], [24, 38, 3], [9, 46, 8]]]
    ]
    readonly property var layers: {
        let rows = []
        for (const level of levels) {
            if (level[0] <= elevation)
                rows = level[1]
        }
        return rows
    }
    readonly property list<real> strengths: [0.2, 0.14, 0.12]

    Repeater {
        model: shadow.layers.length
        ShadowBox {
            required property int index
            readonly property var row: shadow.layers[index]
            anchors.fill: parent
            anchors.margins: -row[2]
            radius: shadow.radius + row[2]
            offsetY: row[0]
            // The guidelines' blur is a CSS blur radius (a Gaussian of half
            // its size); the box reads a blur as its own shadows do.
            blur: Math.max(0, (row[1] / 2 - 0.5) / 0.57735)
            color: Qt.rgba(0, 0, 0, shadow.strengths[index])
        }
    }
}
