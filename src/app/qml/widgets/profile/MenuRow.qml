pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pathwend

// One row of a menu card: gold icon, title, optional subtitle, forward arrow.
ItemDelegate {
    id: row
    required property string iconName
    required property string title
    required property string subtitle

    padding: Theme.spacingL
    contentItem: RowLayout {
        spacing: Theme.spacingL
        MaterialIcon { name: row.iconName; size: 24; color: Theme.primary }
        Column {
            Layout.fillWidth: true
            spacing: Theme.spacingXXS
            Text {
                text: row.title
                color: Theme.textLarge
                font.pixelSize: Theme.sizeTitleSmall
            }
            Text {
                visible: row.subtitle.length > 0
                text: row.subtitle
                color: Theme.textSmall
                font.pixelSize: Theme.sizeCaption
            }
        }
        MaterialIcon { name: "arrow_forward_ios"; size: 16; color: Theme.textSmall }
    }
}
