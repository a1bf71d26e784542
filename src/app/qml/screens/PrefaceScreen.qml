pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Pathwend

// The handbook's preface: the header, the introduction and the preface's
// sections as cards styled by their id. Opened from the home page.
BookEndScreen {
    id: screen
    objectName: "PrefaceScreen"
    model: PrefaceScreenModel { id: prefaceModel; services: Services }
    headerIcon: "menu_book"
    headerLabel: "前言"
    headerFrom: Theme.brownFrom
    headerTo: Theme.brownTo

    PaperCard {
        objectName: "introCard"
        width: parent.width
        height: implicitHeight
        visible: prefaceModel.content.length > 0
        padding: Theme.spacingXL
        ColumnLayout {
            width: parent.width
            spacing: Theme.spacingM
            RowLayout {
                spacing: Theme.spacingS
                MaterialIcon { name: "format_quote"; size: 22; color: Theme.brownFrom }
                Text {
                    text: "为什么需要这份手册？"
                    color: Theme.brownFrom
                    font.pixelSize: Theme.sizeTitle
                    font.bold: true
                }
            }
            Text {
                objectName: "introText"
                Layout.fillWidth: true
                text: prefaceModel.content
                textFormat: Text.PlainText
                color: Theme.bodyInk
                font.pixelSize: Theme.sizeBodyLarge
                lineHeight: 1.8
                wrapMode: Text.Wrap
            }
        }
    }

    Repeater {
        model: prefaceModel.sections
        delegate: PaperCard {
            id: sectionCard
            required property prefaceSectionData modelData
            required property int index
            objectName: "sectionCard" + index
            readonly property string sectionId: modelData.id
            readonly property string icon: modelData.icon
            readonly property color accent: modelData.accent
            width: parent ? parent.width : 0
            height: implicitHeight
            color: modelData.background
            borderColor: Theme.alpha(sectionCard.accent, 0.3)
            elevation: 0
            ColumnLayout {
                width: parent.width
                spacing: 10
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingS
                    MaterialIcon {
                        objectName: "sectionIcon"
                        Layout.alignment: Qt.AlignTop
                        name: sectionCard.modelData.icon
                        size: 22
                        color: sectionCard.modelData.accent
                    }
                    Text {
                        objectName: "sectionTitle"
                        Layout.fillWidth: true
                        text: sectionCard.modelData.title
                        color: sectionCard.modelData.accent
                        font.pixelSize: Theme.sizeTitleSmall
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                }
                Text {
                    objectName: "sectionText"
                    Layout.fillWidth: true
                    text: sectionCard.modelData.content
                    textFormat: Text.PlainText
                    color: Theme.bodyInk
                    font.pixelSize: Theme.sizeBody
                    lineHeight: 1.6
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
