pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// Where the handbook is read: a numbered section (里) as a heading card and
// one collapsible card per block, ending with the read mark; or a stopover
// (驻足) as one quiet card without a read mark.
Page {
    id: screen
    objectName: "SectionDetailScreen"
    property string stageId
    property string sectionId
    // Given by whoever has it at hand; otherwise the model finds it with the
    // section in its stage file by the two ids.
    property alias displayTitle: sectionModel.displayTitle

    readonly property alias model: sectionModel
    readonly property bool isSection: sectionModel.state === SectionDetailModel.SectionPage
    readonly property bool isStopover: sectionModel.state === SectionDetailModel.StopoverPage
    readonly property bool hasPage: isSection || isStopover
    readonly property real expandedBarHeight: isStopover ? 120 : 140

    SectionDetailModel {
        id: sectionModel
        stageId: screen.stageId
        sectionId: screen.sectionId
        onMessage: text => bottomMessage.show(text)
    }
    Component.onCompleted: sectionModel.start()

    background: Rectangle { color: Theme.sectionPaper }

    // ---- states without a page: a plain bar to go back, and one centred line ----
    CollapsingBar {
        objectName: "plainBar"
        visible: !screen.hasPage
        expandedHeight: 56
        title: screen.displayTitle
        z: 2
        onBackClicked: Navigation.back()
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: sectionModel.loading
        running: visible
        Material.accent: Theme.primary
    }

    Label {
        objectName: "centredMessage"
        anchors.centerIn: parent
        visible: sectionModel.state === SectionDetailModel.MissingPage
                 || sectionModel.state === SectionDetailModel.EmptyPage
        text: sectionModel.state === SectionDetailModel.MissingPage ? "内容加载失败" : "暂无内容"
        color: Theme.lampInk
        font.pixelSize: Theme.sizeBodyLarge
    }

    Column {
        objectName: "parseErrorView"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: sectionModel.state === SectionDetailModel.ErrorPage
        spacing: 12
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: 48
            color: Theme.errorRed
        }
        Text {
            objectName: "parseErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: sectionModel.errorText
            color: Theme.errorRed
            font.pixelSize: Theme.sizeBody
        }
    }

    // ---- the page: one scroll under a shrinking bar ----
    Flickable {
        id: flick
        objectName: "sectionScroll"
        anchors.fill: parent
        visible: screen.hasPage
        contentWidth: width
        contentHeight: screen.expandedBarHeight + list.height + (screen.isStopover ? 16 : 16)
        // Always draggable, even when the text fits the window.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar { }
        onContentYChanged: sectionModel.updateProgress(contentY, contentHeight - height)

        Column {
            id: list
            x: 16
            y: screen.expandedBarHeight + 16
            width: flick.width - 32

            // Numbered section. (Each optional part is a Repeater of one or
            // none, so it only exists when shown.)
            Repeater {
                model: screen.isSection && sectionModel.headingText.length > 0 ? 1 : 0
                delegate: Column {
                    width: list.width
                    BodyCard { text: sectionModel.headingText }
                    Item { width: 1; height: 16 }
                }
            }
            Repeater {
                model: screen.isSection && sectionModel.cards.length > 0 ? 1 : 0
                delegate: Column {
                    width: list.width
                    SectionCardList { objectName: "sectionCards"; cards: sectionModel.cards }
                    Item { width: 1; height: 32 }
                }
            }
            Repeater {
                model: screen.isSection && sectionModel.showRaw ? 1 : 0
                delegate: RawCard { width: list.width; content: sectionModel.content }
            }
            Item {
                visible: screen.isSection
                width: parent.width
                height: readMark.height + 16
                ReadMark {
                    id: readMark
                    y: 8
                    anchors.horizontalCenter: parent.horizontalCenter
                    read: sectionModel.read
                    label: sectionModel.readMarkText
                    onMarkClicked: sectionModel.markCurrentRead()
                }
            }

            // Stopover.
            Repeater {
                model: screen.isStopover ? 1 : 0
                delegate: Column {
                    width: list.width
                    StopoverCard { pieces: sectionModel.stopoverPieces }
                    Item { width: 1; height: 24 }
                }
            }
        }
    }

    CollapsingBar {
        objectName: screen.isStopover ? "stopoverBar" : "sectionBar"
        visible: screen.hasPage
        z: 2
        expandedHeight: screen.expandedBarHeight
        scrollOffset: flick.contentY
        title: screen.displayTitle
        subtitle: sectionModel.subtitle
        showSubtitle: !screen.isStopover && sectionModel.hasSubtitle
        from: screen.isStopover ? Theme.brownFrom : Theme.goldFrom
        to: screen.isStopover ? Theme.brownTo : Theme.goldTo
        showProgress: !screen.isStopover
        progress: sectionModel.progress
        onBackClicked: Navigation.back()
    }

    BottomMessage {
        id: bottomMessage
        z: 3
    }
}
