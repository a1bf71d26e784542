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
        CardShadow {
            anchors.fill: parent
            radius: card.radius
            elevation: card.elevation
        }
        Rectangle {
            anchors.fill: parent
            color: card.cardColor
            radius: card.radius
        }
    }
}
