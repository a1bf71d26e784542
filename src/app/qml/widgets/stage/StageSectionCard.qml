import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material.impl
import Pathwend

// One section (里) of the stage grid. `card` is a map of the stage model:
// id, title, subtitle, location, read, gradientFrom, gradientTo.
Item {
    id: root
    property var card: ({})
    readonly property bool read: card.read === true
    readonly property string fontFamily: ApplicationWindow.window && ApplicationWindow.window.theme
                                         ? ApplicationWindow.window.theme.fontFamily : "SimHei"
    signal clicked()

    objectName: "sectionCard_" + card.id

    RectangularGlow {
        anchors.fill: parent
        anchors.topMargin: 3
        glowRadius: 6
        spread: 0.1
        cornerRadius: 10 + glowRadius
        color: Qt.rgba(root.card.gradientTo.r, root.card.gradientTo.g, root.card.gradientTo.b, 0.20)
    }

    GradientBox {
        objectName: "cardBackground"
        anchors.fill: parent
        radius: 10
        from: root.card.gradientFrom
        to: root.card.gradientTo
        borderColor: "#FF7BA96B"
        borderWidth: root.read ? 1.6 : 0
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 20
        spacing: 0

        Rectangle {
            objectName: "idChip"
            anchors.horizontalCenter: parent.horizontalCenter
            width: chipRow.width + 20
            height: chipRow.height + 8
            radius: height / 2
            color: root.read ? Qt.rgba(0x3C / 255, 0x6B / 255, 0x45 / 255, 0.14) : Qt.rgba(1, 1, 1, 0.72)
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 3
                Text {
                    objectName: "idChipText"
                    text: root.card.id + "里"
                    color: root.read ? "#FF3C6B45" : "#FF33251A"
                    font.pixelSize: 14
                    font.bold: true
                    font.family: root.fontFamily
                }
                MaterialIcon {
                    visible: root.read
                    name: "check"
                    size: 14
                    color: "#FF3C6B45"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        Item { width: 1; height: 6 }
        Text {
            objectName: "cardTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.card.title
            elide: Text.ElideRight
            maximumLineCount: 1
            color: root.read ? "#FF2C5637" : "#FF33251A"
            font.pixelSize: 16
            font.bold: true
            font.family: root.fontFamily
        }
        Item { width: 1; height: 3; visible: subtitle.visible }
        Text {
            id: subtitle
            objectName: "cardSubtitle"
            visible: text.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.card.subtitle
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            color: root.read ? "#FF4A7A52" : "#FF5A4A38"
            font.pixelSize: 13
            font.family: root.fontFamily
        }
        Item { width: 1; height: 3; visible: location.visible }
        Text {
            id: location
            objectName: "cardLocation"
            visible: text.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.card.location
            elide: Text.ElideRight
            maximumLineCount: 1
            color: root.read ? "#FF5F8A66" : "#FF6E5C46"
            font.pixelSize: 11
            font.family: root.fontFamily
        }
    }

    Rectangle {
        objectName: "readBadge"
        visible: root.read
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 6
        anchors.rightMargin: 6
        width: 20
        height: 20
        radius: 10
        color: "#FF4F8A56"
        MaterialIcon {
            anchors.centerIn: parent
            name: "check"
            size: 14
            color: "white"
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
