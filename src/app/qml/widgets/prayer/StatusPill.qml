pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A status label in a capsule: gold with white text when selected, light
// grey with dark grey text otherwise. It does not react to taps.
Rectangle {
    id: pill
    required property string label
    required property bool selected
    readonly property var theme: ApplicationWindow.window ? ApplicationWindow.window.theme : ({})

    implicitWidth: text.implicitWidth + 32
    implicitHeight: text.implicitHeight + 16
    radius: 20
    color: selected ? theme.primary : (theme.dark ? "#3A3A3A" : "#EEEEEE")
    Text {
        id: text
        anchors.centerIn: parent
        text: pill.label
        color: pill.selected ? pill.theme.buttonText : (pill.theme.dark ? "#BDBDBD" : "#616161")
        font.pixelSize: 14
    }
}
