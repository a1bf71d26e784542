import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material.impl
import Pathwend

// The read mark at the end of a section: an outlined button while unread, a
// green pill once read (the pill does nothing when tapped).
Item {
    id: root
    property bool read: false
    property string label
    readonly property string fontFamily: ApplicationWindow.window && ApplicationWindow.window.theme
                                         ? ApplicationWindow.window.theme.fontFamily : "SimHei"
    signal markClicked()

    objectName: "readMark"
    implicitWidth: content.width + 48
    implicitHeight: 52
    width: implicitWidth
    height: implicitHeight

    RectangularGlow {
        visible: root.read
        anchors.fill: shape
        anchors.topMargin: 3
        glowRadius: 8
        spread: 0.1
        cornerRadius: shape.radius + glowRadius
        color: Qt.rgba(0x4F / 255, 0x8A / 255, 0x56 / 255, 0.28)
    }

    Rectangle {
        id: shape
        objectName: root.read ? "readMarkPill" : "readMarkButton"
        anchors.fill: parent
        radius: 28
        color: root.read ? "#FF4F8A56" : (mouse.pressed ? Qt.rgba(0xD4 / 255, 0xA5 / 255, 0x74 / 255, 0.16)
                                                         : (mouse.containsMouse ? Qt.rgba(0xD4 / 255, 0xA5 / 255, 0x74 / 255, 0.08)
                                                                                : "transparent"))
        border.color: root.read ? "transparent" : "#FFD4A574"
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
            color: root.read ? "white" : "#FF8B7355"
        }
        Text {
            objectName: "readMarkLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            color: root.read ? "white" : "#FF8B7355"
            font.pixelSize: 15
            font.bold: root.read
            font.family: root.fontFamily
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
