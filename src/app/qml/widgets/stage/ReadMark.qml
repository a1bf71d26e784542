pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The read mark at the end of a section: an outlined button while unread, a
// green pill once read (the pill does nothing when tapped).
Item {
    id: root
    property bool read: false
    property string label
    signal markClicked()

    objectName: "readMark"
    implicitWidth: content.width + 48
    implicitHeight: 52
    width: implicitWidth
    height: implicitHeight

    SoftGlow {
        visible: root.read
        anchors.fill: shape
        anchors.topMargin: 3
        glowRadius: 8
        spread: 0.1
        cornerRadius: shape.radius + glowRadius
        color: Theme.alpha(Theme.readGreen, 0.28)
    }

    Rectangle {
        id: shape
        objectName: root.read ? "readMarkPill" : "readMarkButton"
        anchors.fill: parent
        radius: 28
        color: root.read ? Theme.readGreen : (mouse.pressed ? Theme.alpha(Theme.primary, 0.16)
                                                           : (mouse.containsMouse ? Theme.alpha(Theme.primary, 0.08)
                                                                                  : "transparent"))
        border.color: root.read ? "transparent" : Theme.primary
        border.width: root.read ? 0 : 1.4
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.read ? "check_circle" : "radio_button_unchecked"
            size: 20
            color: root.read ? Theme.onColour : Theme.brownFrom
        }
        Text {
            objectName: "readMarkLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            color: root.read ? Theme.onColour : Theme.brownFrom
            font.pixelSize: Theme.sizeBodyLarge
            font.bold: root.read
            font.family: Theme.fontFamily
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: !root.read
        hoverEnabled: true
        cursorShape: root.read ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: root.markClicked()
    }
}
