pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// Welcome stand-in: a night-coloured page that hands over once, on a tap or
// after the display duration (unless told to stay until a tap).
Rectangle {
    id: welcome
    objectName: "welcomeScreen"
    property int displayDuration: 4200
    property bool stay: false
    signal done()

    property bool _called: false
    function _finish() {
        if (_called)
            return
        _called = true
        done()
    }

    gradient: Gradient {
        GradientStop { position: 0.0; color: Theme.nightFrom }
        GradientStop { position: 1.0; color: Theme.nightTo }
    }

    Column {
        anchors.centerIn: parent
        spacing: 12
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Pathwend"
            color: Theme.nightTitle
            font.pixelSize: Theme.sizeWelcome
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "一程一程，走在光中"
            color: Theme.nightLine
            font.pixelSize: Theme.sizeTitleSmall
        }
    }

    Timer {
        interval: welcome.displayDuration
        running: !welcome.stay
        onTriggered: welcome._finish()
    }
    TapHandler { onTapped: welcome._finish() }
}
