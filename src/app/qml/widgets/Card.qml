pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Pathwend

// A theme card: white (or the dark surface), elevation 2, corner radius 12.
Pane {
    id: card
    property color cardColor: Theme.card
    property real radius: Theme.cardRadius
    property int elevation: Theme.cardElevation

    background: Rectangle {
        color: card.cardColor
        radius: card.radius
        layer.enabled: card.elevation > 0
        layer.effect: ElevationEffect { elevation: card.elevation }
    }
}
