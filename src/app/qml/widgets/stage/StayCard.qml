pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The stage's stopover (驻足): full width, green, a pause mark and an arrow.
Item {
    id: root
    property stayCardData stay
    signal clicked()

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "驻足 " + root.stay.title
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()

    objectName: "stayCard"
    width: parent ? parent.width : 360
    height: Math.max(76, texts.height + 32)

    GradientBox {
        anchors.fill: parent
        radius: Theme.radiusL
        from: Theme.greenFrom
        to: Theme.greenTo
    }

    Rectangle {
        id: pauseCircle
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        radius: 22
        color: Theme.alpha(Theme.onColour, 0.20)
        MaterialIcon { anchors.centerIn: parent; name: "pause"; size: 24; color: Theme.onColour }
    }

    Column {
        id: texts
        anchors.left: pauseCircle.right
        anchors.leftMargin: 14
        anchors.right: arrow.left
        anchors.rightMargin: Theme.spacingS
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingXXS
        Text {
            text: "驻足"
            color: Theme.onColour
            font.pixelSize: Theme.sizeTitleSmall
            font.bold: true
            font.family: Theme.fontFamily
        }
        Text {
            objectName: "stayTitle"
            width: parent.width
            text: root.stay.title
            elide: Text.ElideRight
            color: Theme.onColour
            font.pixelSize: Theme.sizeSmall
            font.family: Theme.fontFamily
        }
        Text {
            objectName: "staySubtitle"
            visible: text.length > 0
            width: parent.width
            text: root.stay.subtitle
            elide: Text.ElideRight
            color: Theme.alpha(Theme.onColour, 0.70)
            font.pixelSize: Theme.sizeMicro
            font.family: Theme.fontFamily
        }
    }

    MaterialIcon {
        id: arrow
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingL
        anchors.verticalCenter: parent.verticalCenter
        name: "arrow_forward"
        size: 22
        color: Theme.onColour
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
