pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A short message at the bottom of its parent for `durationMs`: `show(text)`.
// Its text is `objectName` + "Text" by name, for tests.
Rectangle {
    id: toast
    property int durationMs: 4000
    readonly property alias text: label.text
    function show(message: string) {
        label.text = message
        toast.visible = true
        hideTimer.restart()
    }

    objectName: "toast"
    visible: false
    z: 10
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottomMargin: Theme.spacingL
    width: Math.min((parent ? parent.width : 400) - 2 * Theme.spacingL, label.implicitWidth + 2 * Theme.spacingXXL)
    height: label.implicitHeight + 28
    radius: Theme.radiusS
    color: Theme.snackBar

    Text {
        id: label
        objectName: toast.objectName + "Text"
        // Messages may quote what the reader typed or a server sent.
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spacingXXL
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.onColour
        font.pixelSize: Theme.sizeBody
        font.family: Theme.fontFamily
    }
    Timer {
        id: hideTimer
        interval: toast.durationMs
        onTriggered: toast.visible = false
    }
}
