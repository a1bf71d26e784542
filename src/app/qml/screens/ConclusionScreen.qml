pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Pathwend

// The handbook's conclusion: its summary, a verse, a blessing, the map of
// the handbook's five parts and the closing text. Opened from the home page.
BookEndScreen {
    id: screen
    objectName: "ConclusionScreen"
    model: ConclusionScreenModel { id: conclusionModel; services: Services }
    headerIcon: "flag"
    headerLabel: "全书结语"
    headerFrom: Theme.greenFrom
    headerTo: Theme.greenTo

    PaperCard {
        objectName: "summaryCard"
        width: parent.width
        height: implicitHeight
        visible: conclusionModel.content.length > 0
        padding: Theme.spacingXL
        ColumnLayout {
            width: parent.width
            spacing: Theme.spacingM
            RowLayout {
                spacing: Theme.spacingS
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
        radius: Theme.radiusXL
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
        padding: Theme.spacingXL
        borderColor: Theme.alpha(Theme.amberEdge, 0.5)
        ColumnLayout {
            width: parent.width
            spacing: Theme.spacingM
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: Theme.spacingS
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
        padding: Theme.spacingXL
        color: Theme.amberFill
        borderColor: Theme.alpha(Theme.primary, 0.5)
        elevation: 0
        ColumnLayout {
            width: parent.width
            spacing: Theme.spacingM
            RowLayout {
                spacing: Theme.spacingS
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
                    id: partRow
                    required property bookPartData modelData
                    required property int index
                    objectName: "partRow" + index
                    Layout.fillWidth: true
                    spacing: 10
                    Rectangle {
                        Layout.alignment: Qt.AlignVCenter
                        implicitWidth: 10
                        implicitHeight: 10
                        radius: 5
                        color: partRow.modelData.color
                    }
                    Rectangle {
                        implicitWidth: partLabel.implicitWidth + 12
                        implicitHeight: partLabel.implicitHeight + 6
                        radius: 6
                        color: Theme.alpha(partRow.modelData.color, 0.2)
                        Text {
                            id: partLabel
                            anchors.centerIn: parent
                            text: partRow.modelData.label
                            color: partRow.modelData.color
                            font.pixelSize: Theme.sizeCaption
                            font.bold: true
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: partRow.modelData.name
                        color: Theme.ink
                        font.pixelSize: Theme.sizeBody
                        elide: Text.ElideRight
                    }
                    Text {
                        text: partRow.modelData.stages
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
            id: closingCard
            required property string modelData
            required property int index
            objectName: "closingCard" + index
            width: parent ? parent.width : 0
            height: closingText.implicitHeight + 48
            radius: Theme.radiusXL
            fromColor: Theme.greenFrom
            toColor: Theme.greenTo
            Text {
                id: closingText
                objectName: "closingText"
                x: 24
                y: 24
                width: parent.width - 48
                text: closingCard.modelData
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
