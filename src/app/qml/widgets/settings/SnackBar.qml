pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A snack-bar message at the bottom of its parent, `durationMs` long.
Rectangle {
    id: bar
    property int durationMs: 4000
    readonly property alias text: label.text
    function show(message: string) {
        label.text = message
        bar.visible = true
        hideTimer.restart()
    }

    objectName: "snackBar"
    visible: false
    z: 10
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottomMargin: 16
    width: Math.min((parent ? parent.width : 400) - 32, label.implicitWidth + 48)
    height: label.implicitHeight + 28
    radius: 4
    color: Theme.snackBar

    Text {
        id: label
        objectName: "snackBarText"
        // Messages may quote what the reader typed or a server sent.
        textFormat: Text.PlainText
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
        interval: bar.durationMs
        onTriggered: bar.visible = false
    }
}
