pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// A theme card: white (or the dark surface), elevation 2, corner radius 12.
Pane {
    id: card
    property color cardColor: Theme.card
    property real radius: Theme.cardRadius
    property int elevation: Theme.cardElevation

    background: Item {
        Shadow {
            anchors.fill: parent
            radius: card.radius
            visible: card.elevation > 0
            // A short soft shadow just below the card, a little deeper at
            // elevation 2.
            color: Theme.alpha(Theme.black, card.elevation > 1 ? 0.29 : 0.15)
            blur: card.elevation > 1 ? 2.1 : 0.2
            offsetY: card.elevation > 1 ? 1.75 : 1
            spread: card.elevation > 1 ? -1 : 0.25
        }
        Rectangle {
            anchors.fill: parent
            color: card.cardColor
            radius: card.radius
        }
    }
}
