pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Pathwend

// One stage on the home page's grid: label, title, subtitle, meta and the
// gradient and shadow colours of its HomePageModel card.
GradientCard {
    id: card
    property stageCardData stage
    // Marked sections of the stage, followed as marks change.
    readonly property int readSections: Services.progress.revision >= 0 ? Services.progress.readSections(card.stage.id) : 0
    signal clicked()

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: card.stage.label + " " + card.stage.title + "，"
                     + (card.readSections > 0 ? "已读 " + card.readSections + " 里" : "尚未读") + "，" + card.stage.meta
    Accessible.onPressAction: card.clicked()
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()
    Keys.onSpacePressed: card.clicked()

    radius: Theme.radiusXL
    fromColor: stage.color1
    toColor: stage.color2
    shadowColor: stage.shadow

    ColumnLayout {
        anchors.centerIn: parent
        width: card.width - 20
        spacing: 3
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Rectangle {
                implicitWidth: labelText.implicitWidth + 10
                implicitHeight: labelText.implicitHeight + 4
                radius: 5
                color: Theme.alpha(Theme.onColour, 0.75)
                Text {
                    id: labelText
                    objectName: "stageLabel"
                    anchors.centerIn: parent
                    text: card.stage.label
                    color: Theme.stageInk
                    font.pixelSize: Theme.sizeMicro
                }
            }
            Text {
                objectName: "stageTitle"
                Layout.fillWidth: true
                text: card.stage.title
                color: Theme.stageInk
                font.pixelSize: Theme.sizeBody
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Text {
            objectName: "stageSubtitle"
            Layout.fillWidth: true
            visible: text.length > 0
            text: card.stage.subtitle
            color: Theme.alpha(Theme.stageInk, 0.85)
            font.pixelSize: Theme.sizeCaption
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "stageMeta"
            Layout.fillWidth: true
            text: card.stage.meta
            color: Theme.alpha(Theme.stageInk, 0.7)
            font.pixelSize: Theme.sizeMicro
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.clicked()
    }
    // Focus visible.
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -3
        radius: card.radius + 3
        color: "transparent"
        border.width: 3
        border.color: Theme.ink
        visible: card.activeFocus
    }
}
