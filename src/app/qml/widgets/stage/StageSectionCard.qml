pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// One section (里) of the stage grid, a delegate of StageDetailModel's
// section cards.
Item {
    id: root
    required property sectionCardData card
    readonly property bool read: card.read
    signal clicked()

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.card.displayTitle + (root.read ? "，已读" : "，未读")
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()

    objectName: "sectionCard_" + card.id

    Shadow {
        anchors.fill: parent
        anchors.topMargin: 3
        // A glow: the box itself, softly blurred.
        blur: 8.7
        spread: -1
        radius: 10
        color: Theme.alpha(root.card.gradientTo, 0.20)
    }

    GradientBox {
        objectName: "cardBackground"
        anchors.fill: parent
        radius: 10
        from: root.card.gradientFrom
        to: root.card.gradientTo
        borderColor: Theme.readBorder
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
            color: root.read ? Theme.alpha(Theme.readInk, 0.14) : Theme.alpha(Theme.onColour, 0.72)
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 3
                Text {
                    objectName: "idChipText"
                    text: root.card.id + "里"
                    color: root.read ? Theme.readInk : Theme.unreadInk
                    font.pixelSize: Theme.sizeBody
                    font.bold: true
                    font.family: Theme.fontFamily
                }
                MaterialIcon {
                    visible: root.read
                    name: "check"
                    size: 14
                    color: Theme.readInk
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
            color: root.read ? Theme.readTitle : Theme.unreadInk
            font.pixelSize: Theme.sizeTitleSmall
            font.bold: true
            font.family: Theme.fontFamily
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
            color: root.read ? Theme.readSubtitle : Theme.unreadSubtitle
            font.pixelSize: Theme.sizeSmall
            font.family: Theme.fontFamily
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
            color: root.read ? Theme.readLocation : Theme.unreadLocation
            font.pixelSize: Theme.sizeMicro
            font.family: Theme.fontFamily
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
        color: Theme.readGreen
        MaterialIcon {
            anchors.centerIn: parent
            name: "check"
            size: 14
            color: Theme.onColour
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    // Focus visible.
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -3
        radius: 13
        color: "transparent"
        border.width: 3
        border.color: Theme.ink
        visible: root.activeFocus
    }
}
