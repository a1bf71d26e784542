pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The heading card of a numbered section: a gold gradient strip along the top,
// the heading text below it.
Item {
    id: root
    property string text

    objectName: "bodyCard"
    width: parent ? parent.width : 360
    implicitHeight: box.height

    Shadow {
        anchors.fill: box
        anchors.topMargin: Theme.spacingXXS
        // A glow: the box itself, softly blurred.
        blur: 13.5
        spread: -1.5
        radius: box.radius
        color: Theme.alpha(Theme.black, 0.06)
    }

    Rectangle {
        id: box
        width: parent.width
        height: 4 + body.height + 40
        radius: Theme.radiusXL
        color: Theme.onColour

        // Only the top 4 pixels of a rounded rectangle show: the strip's top
        // corners follow the card's.
        Item {
            width: parent.width
            height: 4
            clip: true
            Rectangle {
                objectName: "bodyCardStrip"
                width: parent.width
                height: 32
                radius: Theme.radiusXL
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.goldFrom }
                    GradientStop { position: 1; color: Theme.goldStripTo }
                }
            }
        }

        StyledText {
            id: body
            x: 20
            y: 24
            width: parent.width - 40
            styled: CardStyles.styledText(root.text, "heading")
        }
    }
}
