pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// The handbook's conclusion: its summary, a verse, a blessing, the map of
// the handbook's five parts and the closing text. Opened from the home page.
Page {
    id: screen
    objectName: "ConclusionScreen"
    readonly property alias model: conclusionModel

    ConclusionScreenModel { id: conclusionModel }
    Component.onCompleted: conclusionModel.start()

    background: Rectangle { color: Theme.paper }
    header: ReadingTitleBar {
        title: conclusionModel.title
        subtitle: conclusionModel.subtitle
        showSubtitle: conclusionModel.hasSubtitle
        onBackClicked: Navigation.back()
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: conclusionModel.loading
        visible: running
    }
    Text {
        objectName: "loadFailed"
        anchors.centerIn: parent
        visible: !conclusionModel.loading && !conclusionModel.hasRecord
        text: "内容加载失败"
        color: Theme.quietInk
        font.pixelSize: Theme.sizeBodyLarge
    }

    Flickable {
        id: scroll
        objectName: "contentScroll"
        anchors.fill: parent
        visible: conclusionModel.hasRecord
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
                fromColor: Theme.greenFrom
                toColor: Theme.greenTo
                ColumnLayout {
                    id: headerBody
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 10
                    RowLayout {
                        spacing: 10
                        MaterialIcon { name: "flag"; size: 30; color: Theme.onColour }
                        Text {
                            text: "全书结语"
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
                objectName: "summaryCard"
                width: parent.width
                height: implicitHeight
                visible: conclusionModel.content.length > 0
                padding: 20
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    RowLayout {
                        spacing: 8
                        MaterialIcon { name: "menu_book"; size: 22; color: Theme.greenFrom }
                        Text {
                            text: "二十四程回顾"
                            color: Theme.greenFrom
                            font.pixelSize: Theme.sizeTitle
                            font.bold: true
                        }
                    }
                    Text {
                        objectName: "summaryText"
                        Layout.fillWidth: true
                        text: conclusionModel.content
                        textFormat: Text.PlainText
                        color: Theme.bodyInk
                        font.pixelSize: Theme.sizeBodyLarge
                        lineHeight: 1.6
                        wrapMode: Text.Wrap
                    }
                }
            }

            GradientCard {
                objectName: "verseCard"
                width: parent.width
                height: verseBody.implicitHeight + 48
                radius: 16
                fromColor: Theme.brownFrom
                toColor: Theme.brownTo
                ColumnLayout {
                    id: verseBody
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 10
                    MaterialIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "emoji_objects"
                        size: 32
                        color: Theme.onColour
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "一个邀请"
                        color: Theme.onColour
                        font.pixelSize: Theme.sizeTitleLarge
                        font.bold: true
                    }
                    Text {
                        objectName: "verseText"
                        Layout.fillWidth: true
                        text: conclusionModel.verse
                        textFormat: Text.PlainText
                        color: Theme.alpha(Theme.onColour, 0.7)
                        font.pixelSize: Theme.sizeBodyLarge
                        font.italic: true
                        lineHeight: 1.5
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                    Text {
                        objectName: "verseReference"
                        Layout.alignment: Qt.AlignHCenter
                        text: conclusionModel.verseReference
                        color: Theme.alpha(Theme.onColour, 0.6)
                        font.pixelSize: Theme.sizeCaption
                    }
                }
            }

            PaperCard {
                objectName: "blessingCard"
                width: parent.width
                height: implicitHeight
                padding: 20
                borderColor: Theme.alpha(Theme.amberEdge, 0.5)
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 8
                        MaterialIcon { name: "favorite"; size: 22; color: Theme.warnAccent }
                        Text {
                            text: "愿每一位创业者"
                            color: Theme.warnAccent
                            font.pixelSize: Theme.sizeTitle
                            font.bold: true
                        }
                    }
                    Text {
                        objectName: "blessingText"
                        Layout.fillWidth: true
                        text: conclusionModel.blessing
                        textFormat: Text.PlainText
                        color: Theme.bodyInk
                        font.pixelSize: Theme.sizeBodyLarge
                        lineHeight: 2.0
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }

            PaperCard {
                objectName: "mapCard"
                width: parent.width
                height: implicitHeight
                padding: 20
                color: Theme.amberFill
                borderColor: Theme.alpha(Theme.primary, 0.5)
                elevation: 0
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    RowLayout {
                        spacing: 8
                        MaterialIcon { name: "map"; size: 22; color: Theme.brownFrom }
                        Text {
                            text: "手册地图"
                            color: Theme.brownFrom
                            font.pixelSize: Theme.sizeTitle
                            font.bold: true
                        }
                    }
                    Repeater {
                        model: conclusionModel.mapRows
                        delegate: RowLayout {
                            required property var modelData
                            required property int index
                            objectName: "partRow" + index
                            Layout.fillWidth: true
                            spacing: 10
                            Rectangle {
                                Layout.alignment: Qt.AlignVCenter
                                implicitWidth: 10
                                implicitHeight: 10
                                radius: 5
                                color: modelData.color
                            }
                            Rectangle {
                                implicitWidth: partLabel.implicitWidth + 12
                                implicitHeight: partLabel.implicitHeight + 6
                                radius: 6
                                color: Theme.alpha(modelData.color, 0.2)
                                Text {
                                    id: partLabel
                                    anchors.centerIn: parent
                                    text: modelData.label
                                    color: modelData.color
                                    font.pixelSize: Theme.sizeCaption
                                    font.bold: true
                                }
                            }
                            Text {
                                Layout.fillWidth: true
                                text: modelData.name
                                color: Theme.ink
                                font.pixelSize: Theme.sizeBody
                                elide: Text.ElideRight
                            }
                            Text {
                                text: modelData.stages
                                color: Theme.inkMuted
                                font.pixelSize: Theme.sizeCaption
                            }
                        }
                    }
                }
            }

            Repeater {
                model: conclusionModel.closings
                delegate: GradientCard {
                    required property string modelData
                    required property int index
                    objectName: "closingCard" + index
                    width: column.width
                    height: closingText.implicitHeight + 48
                    radius: 16
                    fromColor: Theme.greenFrom
                    toColor: Theme.greenTo
                    Text {
                        id: closingText
                        objectName: "closingText"
                        x: 24
                        y: 24
                        width: parent.width - 48
                        text: modelData
                        textFormat: Text.PlainText
                        color: Theme.onColour
                        font.pixelSize: Theme.sizeBodyLarge
                        lineHeight: 1.6
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }
    }
}
