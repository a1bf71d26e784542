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

    SoftGlow {
        anchors.fill: box
        anchors.topMargin: 2
        glowRadius: 8
        spread: 0.1
        cornerRadius: box.radius + glowRadius
        color: Theme.alpha(Theme.black, 0.06)
    }

    Rectangle {
        id: box
        width: parent.width
        height: 4 + body.height + 40
        radius: 16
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
                radius: 16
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
