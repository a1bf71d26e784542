import QtQuick
import QtQuick.Controls
import Pathwend

// The stage's stopover (驻足): full width, green, a pause mark and an arrow.
Item {
    id: root
    property var stay: ({})
    readonly property string fontFamily: ApplicationWindow.window && ApplicationWindow.window.theme
                                         ? ApplicationWindow.window.theme.fontFamily : "SimHei"
    signal clicked()

    objectName: "stayCard"
    width: parent ? parent.width : 360
    height: Math.max(76, texts.height + 32)

    GradientBox {
        anchors.fill: parent
        radius: 12
        from: "#FF6B8E6B"
        to: "#FF4A6B4A"
    }

    Rectangle {
        id: pauseCircle
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        radius: 22
        color: Qt.rgba(1, 1, 1, 0.20)
        MaterialIcon { anchors.centerIn: parent; name: "pause"; size: 24; color: "white" }
    }

    Column {
        id: texts
        anchors.left: pauseCircle.right
        anchors.leftMargin: 14
        anchors.right: arrow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            text: "驻足"
            color: "white"
            font.pixelSize: 16
            font.bold: true
            font.family: root.fontFamily
        }
        Text {
            objectName: "stayTitle"
            width: parent.width
            text: root.stay.title !== undefined ? root.stay.title : ""
            elide: Text.ElideRight
            color: "white"
            font.pixelSize: 13
            font.family: root.fontFamily
        }
        Text {
            objectName: "staySubtitle"
            visible: text.length > 0
            width: parent.width
            text: root.stay.subtitle !== undefined ? root.stay.subtitle : ""
            elide: Text.ElideRight
            color: Qt.rgba(1, 1, 1, 0.70)
            font.pixelSize: 11
            font.family: root.fontFamily
        }
    }

    MaterialIcon {
        id: arrow
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "arrow_forward"
        size: 22
        color: "white"
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
