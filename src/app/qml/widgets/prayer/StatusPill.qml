pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A status label in a capsule: gold with white text when selected, light
// grey with dark grey text otherwise. It does not react to taps.
Rectangle {
    id: pill
    required property string label
    required property bool selected

    implicitWidth: text.implicitWidth + 32
    implicitHeight: text.implicitHeight + 16
    radius: Theme.radiusXXL
    color: pill.selected ? Theme.primary : Theme.pillIdle
    Text {
        id: text
        anchors.centerIn: parent
        text: pill.label
        color: pill.selected ? Theme.onColour : Theme.pillIdleInk
        font.pixelSize: Theme.sizeBody
    }
}
