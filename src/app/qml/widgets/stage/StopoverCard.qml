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

    SoftGlow {
        anchors.fill: box
        anchors.topMargin: 2
        glowRadius: 6
        spread: 0.1
        cornerRadius: box.radius + glowRadius
        color: Theme.alpha(Theme.black, 0.05)
    }
    Rectangle {
        id: box
        width: parent.width
        height: body.height + 40
        radius: 12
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
