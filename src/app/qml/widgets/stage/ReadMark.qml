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
    // Said by screen readers: the label and whether the section is read.
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.label + (root.read ? "（已读）" : "（未读）")
    Accessible.checkable: true
    Accessible.checked: root.read
    Accessible.onPressAction: if (!root.read) root.markClicked()
    Keys.onReturnPressed: if (!root.read) root.markClicked()
    Keys.onSpacePressed: if (!root.read) root.markClicked()
    implicitWidth: content.width + 48
    implicitHeight: 52
    width: implicitWidth
    height: implicitHeight

    Shadow {
        visible: root.read
        anchors.fill: shape
        anchors.topMargin: 3
        // A glow: the box itself, softly blurred.
        blur: 19
        spread: -4.5
        radius: shape.radius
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
    // Focus visible.
    Rectangle {
        objectName: "focusRing"
        anchors.fill: shape
        anchors.margins: -4
        radius: shape.radius + 4
        color: "transparent"
        border.width: 2
        border.color: Theme.brownFrom
        visible: root.activeFocus
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: Theme.spacingS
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
