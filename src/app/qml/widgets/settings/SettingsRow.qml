pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pathwend

// One row of a settings card: icon, title, optional subtitle and a trailing
// part (a forward arrow, a grey text, or whatever `trailing` holds).
ItemDelegate {
    id: row
    property string iconName
    property string title
    property string subtitle
    property string trailingText
    property bool arrow: false
    property color tint: Theme.textLarge
    property color iconTint: Theme.primary
    default property alias trailing: trailingSlot.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(layout.implicitHeight + 24, 56)
    contentItem: Item { }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingL
        anchors.rightMargin: Theme.spacingM
        spacing: Theme.spacingL
        MaterialIcon {
            name: row.iconName
            color: row.iconTint
            Layout.preferredWidth: 24
        }
        Column {
            Layout.fillWidth: true
            spacing: Theme.spacingXXS
            Text {
                objectName: "rowTitle"
                width: parent.width
                text: row.title
                color: row.tint
                font.pixelSize: Theme.sizeBody + 2
                font.family: Theme.fontFamily
                elide: Text.ElideRight
            }
            Text {
                objectName: "rowSubtitle"
                visible: row.subtitle.length > 0
                width: parent.width
                text: row.subtitle
                color: Theme.textSmall
                font.pixelSize: Theme.sizeSmall
                font.family: Theme.fontFamily
                wrapMode: Text.Wrap
            }
        }
        Text {
            visible: row.trailingText.length > 0
            text: row.trailingText
            color: Theme.inkMuted
            font.pixelSize: Theme.sizeSmall
            font.family: Theme.fontFamily
        }
        Item {
            id: trailingSlot
            visible: children.length > 0
            Layout.preferredWidth: childrenRect.width
            Layout.preferredHeight: childrenRect.height
        }
        MaterialIcon {
            visible: row.arrow
            name: "chevron_right"
            color: row.tint === Theme.textLarge ? Theme.textSmall : row.tint
        }
    }
}
