pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// One stage (程): its perspective, introduction and notes, the grid of its
// sections with their read marks, and its stopover. Opened by the stage id;
// the model looks the stage up in the table of contents.
Page {
    id: screen
    objectName: "StageDetailScreenNew"
    property string stageId

    readonly property alias model: stageModel

    // The read marks follow the reader's progress as it changes (a mark on
    // the section screen shows here at once): nothing is reloaded on return.
    function openSection(sectionId: string) {
        Navigation.open("section", screen.stageId + "/" + sectionId)
    }

    StackView.onActivated: {
        // Back from a section: the keys go to this screen again (to the
        // card that was opened, which keeps its focus within the page).
        screen.forceActiveFocus()
    }

    StageDetailModel {
        id: stageModel
        services: Services
        stageId: screen.stageId
    }
    Component.onCompleted: {
        stageModel.start()
        screen.forceActiveFocus()
    }

    // Arrows walk the section grid and the stopover after it (the first
    // arrow enters the grid); Enter opens.
    focus: true
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Right || event.key === Qt.Key_Up
                || event.key === Qt.Key_Down) {
            screen.focusCell(0)
            event.accepted = true
        }
    }
    // Cell `i` of the grid; the index after the last section is the stopover.
    function focusCell(i: int) {
        const item = i === sectionRepeater.count && stayCard.visible ? stayCard : sectionRepeater.itemAt(i)
        if (!item)
            return
        item.forceActiveFocus()
        const y = item.mapToItem(flick.contentItem, 0, 0).y
        if (y < flick.contentY + 80)
            flick.contentY = Math.max(0, y - 96)
        else if (y + item.height > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, y + item.height - flick.height + 16)
    }

    background: Rectangle { color: Theme.background }

    header: ToolBar {
        objectName: "stageBar"
        Material.elevation: 0
        Material.background: Theme.appBar
        Material.foreground: Theme.appBarText
        height: 56

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingXS
            anchors.rightMargin: Theme.spacingL
            spacing: Theme.spacingXS
            ToolButton {
                objectName: "backButton"
                contentItem: MaterialIcon { name: "arrow_back"; color: Theme.appBarText }
                onClicked: Navigation.back()
            }
            Column {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                Label {
                    objectName: "barTitle"
                    width: parent.width
                    text: stageModel.barTitle
                    color: Theme.appBarText
                    font.pixelSize: Theme.sizeTitleSmall
                    font.bold: true
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "barSubtitle"
                    visible: text.length > 0
                    width: parent.width
                    text: stageModel.barSubtitle
                    color: Theme.alpha(Theme.appBarText, 0.70)
                    font.pixelSize: Theme.sizeCaption
                    elide: Text.ElideRight
                }
            }
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: stageModel.loading
        running: visible
        Material.accent: Theme.primary
    }

    Label {
        objectName: "loadFailed"
        anchors.centerIn: parent
        visible: !stageModel.loading && !stageModel.hasRecord
        text: "内容加载失败"
        font.pixelSize: Theme.sizeBodyLarge
    }

    Flickable {
        id: flick
        objectName: "stageScroll"
        anchors.fill: parent
        visible: !stageModel.loading && stageModel.hasRecord
        contentWidth: width
        contentHeight: body.height + 32
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: body
            x: 16
            y: 16
            width: flick.width - 32
            spacing: Theme.spacingM

            StageViewpointBanner {
                visible: stageModel.hasPerspective
                perspective: stageModel.perspective
                themeLine: stageModel.themeLine
                countLine: stageModel.sectionCountLine
            }

            NoteCard {
                objectName: "introCard"
                visible: stageModel.introduction.length > 0
                icon: "menu_book"
                heading: "引言"
                text: stageModel.introduction
                accent: Theme.brownFrom
                textColor: Theme.noteInk
                textSize: Theme.sizeSmall
                fill: Theme.onColour
                edge: Theme.alpha(Theme.primary, 0.30)
            }

            NoteCard {
                objectName: "themeCard"
                visible: stageModel.guide.length > 0
                icon: "lightbulb"
                heading: "主题"
                text: stageModel.guide
                accent: Theme.themeAccent
                textColor: Theme.themeInk
                textSize: Theme.sizeCaption
                fill: Theme.themeFill
                edge: Theme.alpha(Theme.themeEdge, 0.50)
            }

            NoteCard {
                objectName: "privacyCard"
                visible: stageModel.privacyNotes.length > 0
                icon: "privacy_tip"
                heading: "隐私提示"
                text: stageModel.privacyNotes
                accent: Theme.warnAccent
                textColor: Theme.privacyInk
                textSize: Theme.sizeCaption
                fill: Theme.privacyFill
                edge: Theme.alpha(Theme.privacyEdge, 0.50)
            }

            NoteCard {
                objectName: "noticeCard"
                icon: "info"
                heading: ""
                text: stageModel.noticeText
                accent: Theme.warnAccent
                textColor: Theme.noticeInk
                textSize: Theme.sizeCaption
                fill: Theme.amberFill
                edge: Theme.alpha(Theme.amberEdge, 0.50)
            }

            Grid {
                id: grid
                objectName: "sectionGrid"
                readonly property int cols: stageModel.columnsFor(body.width)
                readonly property real cellWidth: (body.width - (cols - 1) * stageModel.gridSpacing) / cols
                readonly property real cellHeight: cellWidth / stageModel.aspectFor(cols)
                width: body.width
                columns: cols
                rowSpacing: stageModel.gridSpacing
                columnSpacing: stageModel.gridSpacing

                Repeater {
                    id: sectionRepeater
                    model: stageModel.sectionCards
                    delegate: StageSectionCard {
                        id: sectionCard
                        required property int index
                        width: grid.cellWidth
                        height: grid.cellHeight
                        onClicked: screen.openSection(sectionCard.card.id)
                        Keys.onLeftPressed: screen.focusCell(sectionCard.index - 1)
                        Keys.onRightPressed: screen.focusCell(sectionCard.index + 1)
                        Keys.onUpPressed: screen.focusCell(sectionCard.index - grid.cols)
                        Keys.onDownPressed: screen.focusCell(Math.min(sectionCard.index + grid.cols, sectionRepeater.count))
                    }
                }
            }

            StayCard {
                id: stayCard
                visible: stageModel.hasStopover
                stay: stageModel.stay
                onClicked: screen.openSection(stageModel.stay.id)
                Keys.onUpPressed: screen.focusCell(sectionRepeater.count - 1)
                Keys.onLeftPressed: screen.focusCell(sectionRepeater.count - 1)
            }
        }
    }
}
