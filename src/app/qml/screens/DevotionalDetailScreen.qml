pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// Today's devotional in full: label, title, the verse, its note, a field for
// the reader's own thoughts (not kept) and the completion button.
Page {
    id: screen
    objectName: "DevotionalDetailScreen"
    readonly property alias model: detailModel
    // The entry the page showed (its id); "" for today's.
    property string entryId

    DevotionalDetailModel {
        id: detailModel
        services: Services
        entryId: screen.entryId
    }
    Component.onCompleted: detailModel.start()

    background: Rectangle { color: Theme.background }
    header: TitleBar {
        title: "今日亮光"
        showBack: true
        onBackClicked: Navigation.back()
    }

    Flickable {
        id: scroll
        objectName: "detailScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: column
            x: Math.max(20, (scroll.width - 720) / 2)
            y: 20
            width: scroll.width - 2 * x
            spacing: Theme.spacingL

            Rectangle {
                objectName: "labelPill"
                visible: detailModel.label.length > 0
                Layout.preferredWidth: labelText.implicitWidth + 24
                Layout.preferredHeight: labelText.implicitHeight + 10
                radius: height / 2
                color: Theme.alpha(Theme.primary, 0.10)
                Text {
                    id: labelText
                    objectName: "labelText"
                    anchors.centerIn: parent
                    text: detailModel.label
                    color: Theme.primary
                    font.pixelSize: Theme.sizeCaption
                }
            }

            Text {
                objectName: "detailTitle"
                Layout.fillWidth: true
                text: detailModel.title
                color: Theme.textLarge
                font.pixelSize: Theme.sizeDisplaySmall
                font.bold: true
                wrapMode: Text.Wrap
            }

            Rectangle {
                objectName: "verseBox"
                Layout.fillWidth: true
                Layout.preferredHeight: verseColumn.implicitHeight + 40
                radius: Theme.radiusL
                color: Theme.paper
                border.width: 1
                border.color: Theme.alpha(Theme.primary, 0.30)
                ColumnLayout {
                    id: verseColumn
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 10
                    Text {
                        objectName: "verseText"
                        Layout.fillWidth: true
                        text: detailModel.quotedText
                        color: Theme.ink
                        font.pixelSize: Theme.sizeTitle
                        font.italic: true
                        lineHeight: 1.6
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "verseReference"
                        visible: detailModel.showReference
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        text: detailModel.reference
                        color: Theme.quietInk
                        font.pixelSize: Theme.sizeSmall
                    }
                }
            }

            Text {
                objectName: "noteHeading"
                Layout.topMargin: Theme.spacingS
                text: detailModel.noteHeading
                color: Theme.textLarge
                font.pixelSize: Theme.sizeTitleLarge
                font.bold: true
            }
            Text {
                objectName: "noteBody"
                Layout.fillWidth: true
                text: detailModel.noteText
                color: Theme.textMedium
                font.pixelSize: Theme.sizeBodyLarge
                lineHeight: 1.8
                wrapMode: Text.Wrap
            }

            Text {
                objectName: "thoughtsHeading"
                Layout.topMargin: Theme.spacingS
                text: "我的心得"
                color: Theme.textLarge
                font.pixelSize: Theme.sizeTitleLarge
                font.bold: true
            }
            // What is typed here lives only while the screen is open.
            ScrollView {
                objectName: "thoughtsBox"
                Layout.fillWidth: true
                // Two lines when empty, up to four as the reader writes; more scroll.
                Layout.preferredHeight: Math.max(2 * thoughts.font.pixelSize * 1.45,
                                                 Math.min(thoughts.contentHeight, 4 * thoughts.font.pixelSize * 1.45))
                                        + thoughts.topPadding + thoughts.bottomPadding
                background: Rectangle {
                    radius: Theme.radiusM
                    color: Theme.card
                    border.width: 1
                    border.color: thoughts.activeFocus ? Theme.primary : Theme.textSmall
                }
                TextArea {
                    id: thoughts
                    objectName: "thoughtsField"
                    placeholderText: "记录你的感动..."
                    padding: Theme.spacingM
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Theme.sizeBodyLarge
                    color: Theme.textLarge
                    background: null
                }
            }

            Button {
                id: completeButton
                objectName: "completeButton"
                background.layer.enabled: false
                Shadow {
                    parent: completeButton.background
                    anchors.fill: parent
                    z: -1
                    elevation: completeButton.enabled ? completeButton.Material.elevation : 0
                }
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingS
                Layout.preferredHeight: 52
                highlighted: true
                text: detailModel.buttonText
                enabled: detailModel.canComplete
                font.pixelSize: Theme.sizeTitleSmall
                onClicked: detailModel.complete()
            }
        }
    }
}
