pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// Bottom navigation bar: icon over label, the selected item in the accent colour.
Pane {
    id: bar
    property list<navTab> tabs
    property int currentIndex: 0
    signal tabClicked(int index)

    padding: 0
    height: 64
    Material.elevation: 8
    Material.background: Theme.navBar
    background.layer.enabled: false

    Shadow {
        parent: bar.background
        anchors.fill: parent
        z: -1
        elevation: bar.Material.elevation
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Repeater {
            model: bar.tabs
            delegate: AbstractButton {
                id: item
                required property navTab modelData
                required property int index
                objectName: "navItem" + index
                readonly property bool selected: index === bar.currentIndex
                readonly property color tint: selected ? Material.accent : Theme.navInactive
                Layout.fillWidth: true
                Layout.fillHeight: true
                onClicked: bar.tabClicked(index)
                background: Rectangle {
                    color: item.down ? Theme.alpha(Theme.primary, 0.15) : "transparent"
                }
                contentItem: Column {
                    spacing: Theme.spacingXXS
                    topPadding: Theme.spacingS
                    MaterialIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: item.modelData.icon
                        size: 26
                        color: item.tint
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: item.modelData.label
                        color: item.tint
                        font.pixelSize: Theme.sizeCaption
                        font.bold: item.selected
                    }
                }
            }
        }
    }
}
