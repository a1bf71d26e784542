pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// Tab "路灯": today's verse on a card that opens its detail screen, and a
// card saying where the verses come from.
TabPage {
    id: page
    objectName: "DevotionalPage"
    readonly property alias model: pageModel

    DevotionalPageModel {
        id: pageModel
        services: Services
    }
    Component.onCompleted: pageModel.start()

    background: Rectangle { color: Theme.background }
    header: TitleBar { title: "路灯" }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: pageModel.state === DevotionalPageModel.Loading
        visible: running
    }

    Flickable {
        id: scroll
        objectName: "devotionalScroll"
        anchors.fill: parent
        visible: pageModel.state !== DevotionalPageModel.Loading
        contentWidth: width
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: Math.max(16, (scroll.width - 720) / 2)
            y: 16
            width: scroll.width - 2 * x
            spacing: Theme.spacingL

            // Today's card, or the plain failure card in its place.
            ShadowCard {
                id: todayCard
                objectName: pageModel.state === DevotionalPageModel.Failed ? "failureCard" : "todayCard"
                width: parent.width
                color: Theme.card
                borderColor: pageModel.state === DevotionalPageModel.Failed ? "transparent" : Theme.primary
                radius: Theme.radiusXL
                padding: Theme.spacingXL

                Text {
                    objectName: "failureText"
                    visible: pageModel.state === DevotionalPageModel.Failed
                    width: parent.width
                    text: pageModel.failureText
                    color: Theme.textMedium
                    font.pixelSize: Theme.sizeBodyLarge
                }

                ColumnLayout {
                    visible: pageModel.state === DevotionalPageModel.Shown
                    width: parent.width
                    // Hidden, it must not size the card.
                    height: visible ? implicitHeight : 0
                    spacing: Theme.spacingM
                    RowLayout {
                        spacing: Theme.spacingM
                        IconBadge { objectName: "todayBadge"; icon: pageModel.card.icon }
                        Text {
                            objectName: "todayHeader"
                            text: pageModel.card.header
                            color: Theme.textLarge
                            font.pixelSize: Theme.sizeTitle
                            font.bold: true
                        }
                    }
                    Text {
                        objectName: "todayTitle"
                        Layout.fillWidth: true
                        text: pageModel.card.title
                        color: Theme.primary
                        font.pixelSize: Theme.sizeTitleSmall
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "todayExcerpt"
                        Layout.fillWidth: true
                        text: pageModel.card.excerpt
                        color: Theme.textLarge
                        font.pixelSize: Theme.sizeBodyLarge
                        lineHeight: 1.4
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacingS
                        Text {
                            objectName: "todayLabel"
                            Layout.fillWidth: true
                            text: pageModel.card.label
                            color: Theme.textSmall
                            font.pixelSize: Theme.sizeCaption
                            elide: Text.ElideRight
                        }
                        MaterialIcon { name: "arrow_forward_ios"; size: 14; color: Theme.textSmall }
                    }
                }

                TapHandler {
                    enabled: pageModel.state === DevotionalPageModel.Shown
                    // The card's own entry, not today's again: after
                    // midnight they differ.
                    onTapped: Navigation.open("devotional", pageModel.entry.id)
                }
            }

            ShadowCard {
                objectName: "noteCard"
                width: parent.width
                color: Theme.card
                radius: Theme.radiusXL
                padding: Theme.spacingXL
                ColumnLayout {
                    width: parent.width
                    spacing: Theme.spacingM
                    RowLayout {
                        spacing: Theme.spacingM
                        IconBadge { icon: "lightbulb" }
                        Text {
                            objectName: "noteTitle"
                            text: pageModel.noteTitle
                            color: Theme.textLarge
                            font.pixelSize: Theme.sizeTitle
                            font.bold: true
                        }
                    }
                    Text {
                        objectName: "noteText"
                        Layout.fillWidth: true
                        text: pageModel.noteText
                        color: Theme.textMedium
                        font.pixelSize: Theme.sizeSmall
                        lineHeight: 1.5
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
