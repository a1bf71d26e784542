pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// A full-width raised red button with white content; light grey when disabled.
Button {
    id: button
    background.layer.enabled: false
    Shadow {
        parent: button.background
        anchors.fill: parent
        z: -1
        elevation: button.enabled ? button.Material.elevation : 0
    }
    property bool busy: false
    highlighted: true
    Material.background: enabled ? Theme.danger : Theme.disabledFill
    Material.foreground: Theme.onColour
    topPadding: 14
    bottomPadding: 14
    topInset: 0
    bottomInset: 0
    font.bold: true
    font.pixelSize: Theme.sizeBodyLarge
    font.family: Theme.fontFamily
    contentItem: Item {
        implicitHeight: 22
        implicitWidth: 120
        Text {
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            font: button.font
            color: button.enabled ? Theme.onColour : Theme.disabledText
        }
        BusyIndicator {
            objectName: "busyIndicator"
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            width: 20
            height: 20
            padding: 0
            Material.accent: Theme.onColour
        }
    }
}
