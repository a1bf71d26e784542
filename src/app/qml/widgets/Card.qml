import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

// A theme card: white (or the dark surface), elevation 2, corner radius 12.
Pane {
    id: card
    readonly property var theme: ApplicationWindow.window ? ApplicationWindow.window.theme : ({})
    property color cardColor: theme.card !== undefined ? theme.card : "white"
    property real radius: theme.cardRadius !== undefined ? theme.cardRadius : 12
    property int elevation: theme.cardElevation !== undefined ? theme.cardElevation : 2

    background: Rectangle {
        color: card.cardColor
        radius: card.radius
        layer.enabled: card.elevation > 0
        layer.effect: ElevationEffect { elevation: card.elevation }
    }
}
