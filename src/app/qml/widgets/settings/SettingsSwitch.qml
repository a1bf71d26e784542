pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// A Material switch whose handle's shadow is drawn without the style's layer
// (a Shadow with its elevation): the style puts an elevation effect on the handle.
Switch {
    id: control
    indicator.Material.elevation: 0

    Shadow {
        // The style's indicator is the track, then the handle.
        parent: control.indicator && control.indicator.children.length > 1 ? control.indicator.children[1] : null
        anchors.fill: parent
        z: -1
        elevation: 1
    }
}
