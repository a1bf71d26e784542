pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A section's whole text, unparsed, on a plain card.
Item {
    id: root
    property string content

    objectName: "rawCard"
    width: parent ? parent.width : 360
    implicitHeight: box.height

    Shadow {
        anchors.fill: box
        anchors.topMargin: Theme.spacingXXS
        // A glow: the box itself, softly blurred.
        blur: 13.5
        spread: -1.5
        radius: box.radius
        color: Theme.alpha(Theme.primary, 0.08)
    }

    Rectangle {
        id: box
        width: parent.width
        height: body.height + 40
        radius: Theme.radiusXL
        color: Theme.onColour

        StyledText {
            id: body
            x: 20
            y: 20
            width: parent.width - 40
            styled: CardStyles.styledText(root.content, "raw")
        }
    }
}
