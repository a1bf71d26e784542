pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// Tab "路灯": today's verse on a card that opens its detail screen, and a
// card saying where the verses come from.
Page {
    id: page
    objectName: "DevotionalPage"
    readonly property alias model: pageModel
    readonly property var theme: ApplicationWindow.window ? ApplicationWindow.window.theme : ({})

    function openToday() {
        const nav = ApplicationWindow.window ? ApplicationWindow.window.navigator : null
        if (nav && pageModel.entry.valid)
            nav.push(detailComponent)
    }

    DevotionalPageModel { id: pageModel }
    Component.onCompleted: pageModel.start()
    Component { id: detailComponent; DevotionalDetailScreen { } }

    background: Rectangle { color: page.theme.background }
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
            spacing: 16

            // Today's card, or the plain failure card in its place.
            PaperCard {
                id: todayCard
                objectName: pageModel.state === DevotionalPageModel.Failed ? "failureCard" : "todayCard"
                width: parent.width
                color: page.theme.card
                borderColor: pageModel.state === DevotionalPageModel.Failed ? "transparent" : page.theme.primary
                radius: 16
                padding: 20

                Text {
                    objectName: "failureText"
                    visible: pageModel.state === DevotionalPageModel.Failed
                    width: parent.width
                    height: visible ? implicitHeight : 0
                    text: pageModel.failureText
                    color: page.theme.textMedium
                    font.pixelSize: 15
                }

                ColumnLayout {
                    visible: pageModel.state === DevotionalPageModel.Shown
                    width: parent.width
                    // Hidden, it must not size the card.
                    height: visible ? implicitHeight : 0
                    spacing: 12
                    RowLayout {
                        spacing: 12
                        IconBadge { objectName: "todayBadge"; icon: pageModel.card.icon }
                        Text {
                            objectName: "todayHeader"
                            text: pageModel.card.header
                            color: page.theme.textLarge
                            font.pixelSize: 17
                            font.bold: true
                        }
                    }
                    Text {
                        objectName: "todayTitle"
                        Layout.fillWidth: true
                        text: pageModel.card.title
                        color: page.theme.primary
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "todayExcerpt"
                        Layout.fillWidth: true
                        text: pageModel.card.excerpt
                        color: page.theme.textLarge
                        font.pixelSize: 15
                        lineHeight: 1.4
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Text {
                            objectName: "todayLabel"
                            Layout.fillWidth: true
                            text: pageModel.card.label
                            color: page.theme.textSmall
                            font.pixelSize: 12
                            elide: Text.ElideRight
                        }
                        MaterialIcon { name: "arrow_forward_ios"; size: 14; color: page.theme.textSmall }
                    }
                }

                TapHandler {
                    enabled: pageModel.state === DevotionalPageModel.Shown
                    onTapped: page.openToday()
                }
            }

            PaperCard {
                objectName: "noteCard"
                width: parent.width
                color: page.theme.card
                radius: 16
                padding: 20
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    RowLayout {
                        spacing: 12
                        IconBadge { icon: "lightbulb" }
                        Text {
                            objectName: "noteTitle"
                            text: pageModel.noteTitle
                            color: page.theme.textLarge
                            font.pixelSize: 17
                            font.bold: true
                        }
                    }
                    Text {
                        objectName: "noteText"
                        Layout.fillWidth: true
                        text: pageModel.noteText
                        color: page.theme.textMedium
                        font.pixelSize: 13
                        lineHeight: 1.5
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
