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
    // A search hit to show: the card (-1 for a stopover's body), the piece,
    // and in a text piece the hit's start and length. The card is opened,
    // scrolled into view and the hit selected.
    property int hitCard: -1
    property int hitPiece: -1
    property int hitAt: -1
    property int hitLength: 0
    property bool _hitShown: false
    property SectionCardList _cardList: null
    property CardPieces _stopoverBody: null
    // On top (or coming to the top) of the stack: the text-size keys work here.
    readonly property bool active: screen.StackView.view ? (screen.StackView.status === StackView.Active
                                                          || screen.StackView.status === StackView.Activating)
                                                       : screen.visible
    readonly property alias scroll: flick

    focus: true
    StackView.onActivated: screen.forceActiveFocus()

    function revealHit() {
        if (screen._hitShown || screen.hitPiece < 0 || !screen.hasPage)
            return
        let holder = null
        if (screen.isSection && screen.hitCard >= 0 && screen._cardList) {
            const card = screen._cardList.cardAt(screen.hitCard)
            if (!card)
                return
            card.expanded = true
            holder = card
        } else if (screen.isStopover && screen._stopoverBody) {
            holder = screen._stopoverBody
        }
        if (!holder)
            return
        screen._hitShown = true
        const item = holder.pieceItem(screen.hitPiece)
        if (!item)
            return
        // Lay out from the piece up, so its place is known now.
        for (let p = item; p && p !== flick.contentItem; p = p.parent) {
            if (p instanceof Column)
                (p as Column).forceLayout()
        }
        let y = item.mapToItem(flick.contentItem, 0, 0).y
        const text = item as StyledText
        if (text && screen.hitAt >= 0) {
            text.select(screen.hitAt, screen.hitAt + screen.hitLength)
            y = text.mapToItem(flick.contentItem, 0, text.positionToRectangle(screen.hitAt).y).y
        }
        flick.contentY = Math.max(0, Math.min(y - flick.height / 3, flick.contentHeight - flick.height))
    }
    Connections {
        target: sectionModel
        function onContentChanged() { revealLater.restart() }
    }
    // Once the cards of the new content exist.
    Timer {
        id: revealLater
        interval: 0
        onTriggered: screen.revealHit()
    }

    // ---- keys: scrolling, marking, text size ----
    function scrollBy(dy: real) {
        flick.contentY = Math.max(0, Math.min(flick.contentY + dy, Math.max(0, flick.contentHeight - flick.height)))
    }
    Keys.onPressed: event => {
        const page = flick.height - 80
        if (event.key === Qt.Key_Space || event.key === Qt.Key_PageDown || event.key === Qt.Key_PageUp) {
            const up = event.key === Qt.Key_PageUp || (event.key === Qt.Key_Space && (event.modifiers & Qt.ShiftModifier))
            screen.scrollBy(up ? -page : page)
            event.accepted = true
        } else if (event.key === Qt.Key_Down || event.key === Qt.Key_Up) {
            screen.scrollBy(event.key === Qt.Key_Up ? -48 : 48)
            event.accepted = true
        } else if (event.key === Qt.Key_Home && !(event.modifiers & Qt.ControlModifier)) {
            flick.contentY = 0
            event.accepted = true
        } else if ((event.modifiers & Qt.ControlModifier)
                   && (event.key === Qt.Key_Equal || event.key === Qt.Key_Plus || event.key === Qt.Key_Minus
                       || event.key === Qt.Key_0)) {
            // The same as the shortcuts below, for keys the selectable text
            // asked for first (it takes Ctrl with a character while it has focus).
            if (event.key === Qt.Key_0)
                Services.settings.resetText()
            else if (event.key === Qt.Key_Minus)
                Services.settings.shrinkText()
            else
                Services.settings.growText()
            event.accepted = true
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
            if (screen.isSection && !sectionModel.read)
                sectionModel.markCurrentRead()
            event.accepted = true
        }
    }
    Shortcut {
        sequence: "Ctrl+="
        enabled: screen.active && screen.hasPage
        onActivated: Services.settings.growText()
    }
    Shortcut {
        sequence: "Ctrl+-"
        enabled: screen.active && screen.hasPage
        onActivated: Services.settings.shrinkText()
    }
    Shortcut {
        sequence: "Ctrl+0"
        enabled: screen.active && screen.hasPage
        onActivated: Services.settings.resetText()
    }

    SectionDetailModel {
        id: sectionModel
        services: Services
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
        spacing: Theme.spacingM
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
        contentHeight: screen.expandedBarHeight + list.height + 16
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
                    SectionCardList {
                        id: cardList
                        objectName: "sectionCards"
                        cards: sectionModel.cards
                        Component.onCompleted: screen._cardList = cardList
                    }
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
                    StopoverCard {
                        id: stopoverCard
                        pieces: sectionModel.stopoverPieces
                        Component.onCompleted: screen._stopoverBody = stopoverCard.body
                    }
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

    // A− / A+: the size of the reading text, kept for the reader.
    Rectangle {
        objectName: "textSizeControl"
        visible: screen.hasPage
        z: 2
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingL
        width: sizeRow.width + 8
        height: 44
        radius: 22
        color: Theme.card
        border.width: 1
        border.color: Theme.divider
        Row {
            id: sizeRow
            anchors.centerIn: parent
            ToolButton {
                objectName: "textSmaller"
                width: 44
                height: 40
                text: "A−"
                font.pixelSize: 14
                enabled: Services.settings.canShrinkText
                Accessible.name: "缩小文字"
                onClicked: Services.settings.shrinkText()
            }
            Text {
                objectName: "textScaleLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                horizontalAlignment: Text.AlignHCenter
                text: Math.round(Services.settings.textScale * 100) + "%"
                color: Theme.inkMuted
                font.pixelSize: Theme.sizeCaption
                Accessible.name: "文字大小 " + text
            }
            ToolButton {
                objectName: "textLarger"
                width: 44
                height: 40
                text: "A+"
                font.pixelSize: 18
                enabled: Services.settings.canGrowText
                Accessible.name: "放大文字"
                onClicked: Services.settings.growText()
            }
        }
    }

    Toast {
        id: bottomMessage
        objectName: "bottomMessage"
        z: 3
    }
}
