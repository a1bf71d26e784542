pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Pathwend

// One prayer: its topic chip and date, the title and the description.
ShadowCard {
    id: card
    required property string title
    required property string description
    required property string category
    required property bool hasCategory
    required property string date

    color: Theme.card
    radius: Theme.radiusL
    padding: Theme.spacingL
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
                radius: Theme.radiusL
                color: Theme.alpha(Theme.primary, 0.10)
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: card.category
                    color: Theme.primary
                    font.pixelSize: Theme.sizeCaption
                }
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "prayerDate"
                text: card.date
                color: Theme.textSmall
                font.pixelSize: Theme.sizeCaption
            }
        }
        Text {
            objectName: "prayerTitle"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingM
            text: card.title
            color: Theme.textLarge
            font.pixelSize: Theme.sizeTitleSmall
            font.bold: true
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "prayerContent"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingXS
            Layout.bottomMargin: Theme.spacingM
            text: card.description
            color: Theme.textSmall
            font.pixelSize: Theme.sizeBody
            wrapMode: Text.Wrap
        }
    }
}
