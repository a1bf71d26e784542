pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// Tab "我的": the reader's card with this week's count, and the way to the
// prayer list; the gear in the title bar opens the settings.
TabPage {
    id: page
    objectName: "ProfilePage"
    readonly property alias model: profileModel

    ProfilePageModel {
        id: profileModel
        services: Services
    }
    Component.onCompleted: profileModel.start()

    background: Rectangle { color: Theme.background }
    header: TitleBar {
        title: "我的"
        ToolButton {
            objectName: "settingsButton"
            contentItem: MaterialIcon { name: "settings"; color: Theme.appBarText }
            onClicked: Navigation.open("settings")
        }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: Math.max(16, (scroll.width - 720) / 2)
            y: 16
            width: scroll.width - 2 * x
            spacing: Theme.spacingXL

            ShadowCard {
                objectName: "profileCard"
                width: parent.width
                color: Theme.card
                radius: Theme.radiusL
                padding: Theme.spacingXL
                ColumnLayout {
                    width: parent.width
                    spacing: 0
                    Rectangle {
                        objectName: "avatar"
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 80
                        implicitHeight: 80
                        radius: 40
                        color: Theme.primary
                        MaterialIcon { anchors.centerIn: parent; name: "person"; size: 40; color: Theme.onColour }
                    }
                    Text {
                        objectName: "profileName"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: Theme.spacingM
                        text: profileModel.name
                        color: Theme.textLarge
                        font.pixelSize: Theme.sizeBarTitle
                        font.bold: true
                    }
                    RowLayout {
                        objectName: "stats"
                        Layout.fillWidth: true
                        Layout.topMargin: Theme.spacingL
                        spacing: 0
                        Repeater {
                            model: profileModel.stats
                            delegate: Item {
                                id: cell
                                required property string figure
                                required property string label
                                required property int index
                                Layout.fillWidth: true
                                implicitHeight: figureItem.implicitHeight
                                StatFigure {
                                    id: figureItem
                                    objectName: "stat" + cell.index
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    figure: cell.figure
                                    label: cell.label
                                }
                            }
                        }
                    }
                    Rectangle {
                        objectName: "weeklyStrip"
                        visible: profileModel.state === ProfilePageModel.Loaded
                        Layout.fillWidth: true
                        Layout.topMargin: Theme.spacingL
                        implicitHeight: weeklyRow.implicitHeight + 24
                        radius: Theme.radiusM
                        color: Theme.alpha(Theme.primary, 0.08)
                        RowLayout {
                            id: weeklyRow
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: Theme.spacingS
                            MaterialIcon { name: "calendar_today"; size: 16; color: Theme.primary }
                            Text {
                                objectName: "weeklyText"
                                Layout.fillWidth: true
                                text: profileModel.weeklyText
                                color: Theme.primary
                                font.pixelSize: Theme.sizeCaption
                            }
                        }
                    }
                }
            }

            ShadowCard {
                objectName: "menuCard"
                width: parent.width
                color: Theme.card
                radius: Theme.radiusL
                padding: 0
                Column {
                    width: parent.width
                    Repeater {
                        model: profileModel.menu
                        delegate: MenuRow {
                            id: menuRow
                            required property string screen
                            objectName: "menu_" + screen
                            width: parent ? parent.width : 0
                            onClicked: Navigation.open(menuRow.screen)
                        }
                    }
                }
            }
        }
    }
}
