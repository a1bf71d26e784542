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
    readonly property color paper: "#FDF8F3"
    readonly property color bodyInk: "#424242"

    function close() {
        const nav = screen.StackView.view
            || (ApplicationWindow.window ? ApplicationWindow.window.navigator : null)
        if (nav)
            nav.pop()
    }

    ConclusionScreenModel { id: conclusionModel }
    Component.onCompleted: conclusionModel.start()

    background: Rectangle { color: screen.paper }
    header: ReadingTitleBar {
        title: conclusionModel.title
        subtitle: conclusionModel.subtitle
        showSubtitle: conclusionModel.hasSubtitle
        onBackClicked: screen.close()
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
        color: "#757575"
        font.pixelSize: 15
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
                fromColor: "#6B8E6B"
                toColor: "#4A6B4A"
                ColumnLayout {
                    id: headerBody
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 10
                    RowLayout {
                        spacing: 10
                        MaterialIcon { name: "flag"; size: 30; color: "white" }
                        Text {
                            text: "全书结语"
                            color: "white"
                            font.pixelSize: 26
                            font.bold: true
                        }
                    }
                    Text {
                        text: "Pathwend，慢慢长成"
                        color: "white"
                        font.pixelSize: 17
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
                        MaterialIcon { name: "menu_book"; size: 22; color: "#6B8E6B" }
                        Text {
                            text: "二十四程回顾"
                            color: "#6B8E6B"
                            font.pixelSize: 17
                            font.bold: true
                        }
                    }
                    Text {
                        objectName: "summaryText"
                        Layout.fillWidth: true
                        text: conclusionModel.content
                        textFormat: Text.PlainText
                        color: screen.bodyInk
                        font.pixelSize: 15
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
                fromColor: "#8B7355"
                toColor: "#6B5344"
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
                        color: "white"
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "一个邀请"
                        color: "white"
                        font.pixelSize: 18
                        font.bold: true
                    }
                    Text {
                        objectName: "verseText"
                        Layout.fillWidth: true
                        text: conclusionModel.verse
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 15
                        font.italic: true
                        lineHeight: 1.5
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                    Text {
                        objectName: "verseReference"
                        Layout.alignment: Qt.AlignHCenter
                        text: conclusionModel.verseReference
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 12
                    }
                }
            }

            PaperCard {
                objectName: "blessingCard"
                width: parent.width
                height: implicitHeight
                padding: 20
                borderColor: Qt.rgba(1.0, 0.835, 0.310, 0.5)
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 8
                        MaterialIcon { name: "favorite"; size: 22; color: "#E65100" }
                        Text {
                            text: "愿每一位创业者"
                            color: "#E65100"
                            font.pixelSize: 17
                            font.bold: true
                        }
                    }
                    Text {
                        objectName: "blessingText"
                        Layout.fillWidth: true
                        text: conclusionModel.blessing
                        textFormat: Text.PlainText
                        color: screen.bodyInk
                        font.pixelSize: 15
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
                color: "#FFF8E1"
                borderColor: Qt.rgba(0.831, 0.647, 0.455, 0.5)
                elevation: 0
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    RowLayout {
                        spacing: 8
                        MaterialIcon { name: "map"; size: 22; color: "#8B7355" }
                        Text {
                            text: "手册地图"
                            color: "#8B7355"
                            font.pixelSize: 17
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
                                color: Qt.rgba(modelData.color.r, modelData.color.g, modelData.color.b, 0.2)
                                Text {
                                    id: partLabel
                                    anchors.centerIn: parent
                                    text: modelData.label
                                    color: modelData.color
                                    font.pixelSize: 12
                                    font.bold: true
                                }
                            }
                            Text {
                                Layout.fillWidth: true
                                text: modelData.name
                                color: "#3E2F23"
                                font.pixelSize: 14
                                elide: Text.ElideRight
                            }
                            Text {
                                text: modelData.stages
                                color: "#8A8A8A"
                                font.pixelSize: 12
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
                    fromColor: "#6B8E6B"
                    toColor: "#4A6B4A"
                    Text {
                        id: closingText
                        objectName: "closingText"
                        x: 24
                        y: 24
                        width: parent.width - 48
                        text: modelData
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 15
                        lineHeight: 1.6
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }
    }
}
