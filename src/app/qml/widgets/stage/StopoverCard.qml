pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The one white card of a stopover page, holding the stopover body.
Item {
    id: root
    property list<cardPieceData> pieces
    readonly property alias body: body

    objectName: "stopoverCard"
    width: parent ? parent.width : 360
    height: box.height

    Shadow {
        anchors.fill: box
        anchors.topMargin: Theme.spacingXXS
        // A glow: the box itself, softly blurred.
        blur: 10
        spread: -1
        radius: box.radius
        color: Theme.alpha(Theme.black, 0.05)
    }
    Rectangle {
        id: box
        width: parent.width
        height: body.height + 40
        radius: Theme.radiusL
        color: Theme.onColour
        StopoverBody {
            id: body
            x: 20
            y: 20
            width: parent.width - 40
            pieces: root.pieces
        }
    }
}
