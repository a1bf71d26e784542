pragma ComponentBehavior: Bound
import QtQuick

// One icon of the bundled Material Icons font, named by its ligature.
Text {
    property string name
    property int size: 24
    text: name
    font.family: "Material Icons Outlined"
    font.pixelSize: size
    renderType: Text.QtRendering
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
