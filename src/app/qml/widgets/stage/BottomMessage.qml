pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A short message at the bottom of the screen for four seconds.
Rectangle {
    id: root
    property alias text: label.text
    function show(message) {
        label.text = message
        root.visible = true
        hideTimer.restart()
    }

    objectName: "bottomMessage"
    visible: false
    anchors.bottom: parent.bottom
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottomMargin: 16
    width: Math.min(parent.width - 32, label.implicitWidth + 48)
    height: label.implicitHeight + 28
    radius: 6
    color: Theme.snackBar

    Text {
        id: label
        objectName: "bottomMessageText"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.onColour
        font.pixelSize: Theme.sizeBody
        font.family: Theme.fontFamily
    }
    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: root.visible = false
    }
}
