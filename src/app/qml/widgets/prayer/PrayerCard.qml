pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pathwend

// One prayer: its topic chip and date, the title and the description.
PaperCard {
    id: card
    required property string title
    required property string description
    required property string category
    required property bool hasCategory
    required property string date
    readonly property var theme: ApplicationWindow.window ? ApplicationWindow.window.theme : ({})

    color: theme.card
    radius: 12
    padding: 16
    ColumnLayout {
        width: parent.width
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Rectangle {
                objectName: "categoryChip"
                visible: card.hasCategory
                implicitWidth: chipText.implicitWidth + 16
                implicitHeight: chipText.implicitHeight + 8
                radius: 12
                color: Qt.rgba(card.theme.primary.r, card.theme.primary.g, card.theme.primary.b, 0.10)
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: card.category
                    color: card.theme.primary
                    font.pixelSize: 12
                }
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "prayerDate"
                text: card.date
                color: card.theme.textSmall
                font.pixelSize: 12
            }
        }
        Text {
            objectName: "prayerTitle"
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: card.title
            color: card.theme.textLarge
            font.pixelSize: 16
            font.bold: true
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "prayerContent"
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 12
            text: card.description
            color: card.theme.textSmall
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }
}
