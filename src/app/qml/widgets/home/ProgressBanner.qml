pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Pathwend

// The reader's progress on the home page: current stage, streak, the week's
// count and the motto of the day, white on the brown gradient.
GradientCard {
    id: banner
    property bannerTexts texts

    radius: Theme.radiusXL
    fromColor: Theme.brownFrom
    toColor: Theme.brownTo
    implicitHeight: body.implicitHeight + 32

    ColumnLayout {
        id: body
        x: 16
        y: 16
        width: banner.width - 32
        spacing: Theme.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingM
            Column {
                Layout.fillWidth: true
                spacing: Theme.spacingXS
                Text {
                    objectName: "bannerStage"
                    text: banner.texts.stageLine
                    color: Theme.onColour
                    font.pixelSize: Theme.sizeDisplaySmall
                    font.bold: true
                }
                Text {
                    objectName: "bannerHint"
                    text: banner.texts.stageHint
                    color: Theme.alpha(Theme.onColour, 0.85)
                    font.pixelSize: Theme.sizeSmall
                }
            }
            Column {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                spacing: Theme.spacingXS
                Text {
                    objectName: "bannerStreak"
                    anchors.right: parent.right
                    text: banner.texts.streak
                    color: Theme.onColour
                    font.pixelSize: Theme.sizeBodyLarge
                    font.bold: true
                }
                Text {
                    objectName: "bannerWeekly"
                    anchors.right: parent.right
                    text: banner.texts.weekly
                    color: Theme.alpha(Theme.onColour, 0.85)
                    font.pixelSize: Theme.sizeSmall
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: verseRow.implicitHeight + 16
            radius: 10
            color: Theme.alpha(Theme.onColour, 0.15)
            RowLayout {
                id: verseRow
                x: 10
                y: 8
                width: parent.width - 20
                spacing: Theme.spacingS
                MaterialIcon {
                    Layout.alignment: Qt.AlignTop
                    name: "format_quote"
                    size: 18
                    color: Theme.alpha(Theme.onColour, 0.9)
                }
                Text {
                    objectName: "bannerVerse"
                    Layout.fillWidth: true
                    text: banner.texts.verse
                    color: Theme.onColour
                    font.pixelSize: Theme.sizeSmall
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }
    }
}
