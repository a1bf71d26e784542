pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// The handbook's preface: a header, the introduction and the preface's
// sections as cards styled by their id. Opened from the home page.
Page {
    id: screen
    objectName: "PrefaceScreen"
    readonly property alias model: prefaceModel

    PrefaceScreenModel { id: prefaceModel }
    Component.onCompleted: prefaceModel.start()

    background: Rectangle { color: Theme.paper }
    header: ReadingTitleBar {
        title: prefaceModel.title
        subtitle: prefaceModel.subtitle
        showSubtitle: prefaceModel.hasSubtitle
        onBackClicked: Navigation.back()
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: prefaceModel.loading
        visible: running
    }
    Text {
        objectName: "loadFailed"
        anchors.centerIn: parent
        visible: !prefaceModel.loading && !prefaceModel.hasRecord
        text: "内容加载失败"
        color: Theme.quietInk
        font.pixelSize: Theme.sizeBodyLarge
    }

    Flickable {
        id: scroll
        objectName: "contentScroll"
        anchors.fill: parent
        visible: prefaceModel.hasRecord
        contentWidth: width
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: column
            x: 16
            y: 16
            width: scroll.width - 32
            spacing: 16

            GradientCard {
                objectName: "headerCard"
                width: parent.width
                height: headerBody.implicitHeight + 48
                radius: 16
                fromColor: Theme.brownFrom
                toColor: Theme.brownTo
                ColumnLayout {
                    id: headerBody
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 10
                    RowLayout {
                        spacing: 10
                        MaterialIcon { name: "menu_book"; size: 30; color: Theme.onColour }
                        Text {
                            text: "前言"
                            color: Theme.onColour
                            font.pixelSize: Theme.sizeDisplay
                            font.bold: true
                        }
                    }
                    Text {
                        text: "Pathwend，慢慢长成"
                        color: Theme.onColour
                        font.pixelSize: Theme.sizeTitle
                        font.bold: true
                    }
                }
            }

            PaperCard {
                objectName: "introCard"
                width: parent.width
                height: implicitHeight
                visible: prefaceModel.content.length > 0
                padding: 20
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    RowLayout {
                        spacing: 8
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
                    required property var modelData
                    required property int index
                    objectName: "sectionCard" + index
                    readonly property string sectionId: modelData.id
                    readonly property string icon: modelData.icon
                    readonly property color accent: modelData.accent
                    width: column.width
                    height: implicitHeight
                    color: modelData.background
                    borderColor: Theme.alpha(accent, 0.3)
                    elevation: 0
                    ColumnLayout {
                        width: parent.width
                        spacing: 10
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            MaterialIcon {
                                objectName: "sectionIcon"
                                Layout.alignment: Qt.AlignTop
                                name: modelData.icon
                                size: 22
                                color: modelData.accent
                            }
                            Text {
                                objectName: "sectionTitle"
                                Layout.fillWidth: true
                                text: modelData.title
                                color: modelData.accent
                                font.pixelSize: Theme.sizeTitleSmall
                                font.bold: true
                                wrapMode: Text.Wrap
                            }
                        }
                        Text {
                            objectName: "sectionText"
                            Layout.fillWidth: true
                            text: modelData.content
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
    }
}
