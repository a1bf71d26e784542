pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// Tab page "首页": the handbook as a journey. The progress banner, the
// preface card, one coloured card per stage and the conclusion card, on the
// warm paper background in both themes.
TabPage {
    id: page
    objectName: "HomePageNew"
    readonly property alias model: homeModel
    busy: homeModel.loading

    HomePageModel {
        id: homeModel
        services: Services
        availableWidth: page.availableWidth
        availableHeight: page.availableHeight
    }
    Component.onCompleted: {
        homeModel.start()
        page.forceActiveFocus()
    }
    // A screen pushed over the tabs has closed (the banner has followed any
    // mark made there already): the keys come back to the page.
    onShownAgain: {
        if (!stageGrid.hasFocusedCard())
            page.forceActiveFocus()
    }

    // Arrows walk the stage grid (the first arrow enters it); Enter opens.
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Right || event.key === Qt.Key_Up
                || event.key === Qt.Key_Down) {
            stageGrid.focusCard(0)
            event.accepted = true
        }
    }
    function ensureVisible(item: Item) {
        const y = item.mapToItem(scroll.contentItem, 0, 0).y
        if (y < scroll.contentY)
            scroll.contentY = Math.max(0, y - 16)
        else if (y + item.height > scroll.contentY + scroll.height)
            scroll.contentY = Math.min(scroll.contentHeight - scroll.height, y + item.height - scroll.height + 16)
    }

    background: Rectangle { color: Theme.paper }
    header: TitleBar {
        visible: !homeModel.loading && !homeModel.failed
        title: homeModel.title
        subtitle: homeModel.subtitle
        ToolButton {
            objectName: "searchButton"
            contentItem: MaterialIcon { name: "search"; color: Theme.appBarText }
            Accessible.name: "搜索手册"
            ToolTip.visible: hovered
            ToolTip.text: "搜索（Ctrl+F）"
            onClicked: Navigation.open("search")
        }
    }

    BusyIndicator {
        objectName: "homeLoading"
        anchors.centerIn: parent
        running: homeModel.loading
        visible: running
    }

    Label {
        objectName: "homeError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: homeModel.failed
        text: homeModel.errorText
        color: Theme.ink
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    Flickable {
        id: scroll
        objectName: "homeScroll"
        anchors.fill: parent
        visible: !homeModel.loading && !homeModel.failed
        contentWidth: width
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: column
            x: homeModel.sideMargin
            y: 16
            width: scroll.width - 2 * homeModel.sideMargin
            spacing: 14

            ProgressBanner {
                objectName: "progressBanner"
                width: parent.width
                height: implicitHeight
                visible: homeModel.progressReady
                texts: homeModel.banner
            }

            Item {
                width: parent.width
                height: versionPill.height
                visible: homeModel.version.length > 0
                Rectangle {
                    id: versionPill
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: versionText.implicitWidth + 24
                    height: versionText.implicitHeight + 8
                    radius: height / 2
                    color: Theme.alpha(Theme.primary, 0.1)
                    Text {
                        id: versionText
                        objectName: "versionPill"
                        anchors.centerIn: parent
                        text: homeModel.version
                        color: Theme.brownFrom
                        font.pixelSize: Theme.sizeCaption
                    }
                }
            }

            HeroCard {
                objectName: "prefaceCard"
                width: parent.width
                height: implicitHeight
                fromColor: Theme.brownFrom
                toColor: Theme.brownTo
                icon: "menu_book"
                label: "前言"
                title: "Pathwend，慢慢长成"
                line: "一棵树的故事，和一群路人的故事"
                lineOpacity: 0.8
                onClicked: Navigation.open("preface")
            }

            Column {
                width: parent.width
                spacing: Theme.spacingXS
                RowLayout {
                    width: parent.width
                    Text {
                        objectName: "journeyHeading"
                        Layout.fillWidth: true
                        text: "二十四程旅程"
                        color: Theme.ink
                        font.pixelSize: Theme.sizeTitle
                        font.bold: true
                    }
                    Text {
                        objectName: "stageCount"
                        text: homeModel.stageCountText
                        color: Theme.inkMuted
                        font.pixelSize: Theme.sizeSmall
                    }
                }
                Text {
                    objectName: "journeyLine"
                    width: parent.width
                    text: "从呼召根源到传承守护，一条灵命长河"
                    color: Theme.inkMuted
                    font.pixelSize: Theme.sizeSmall
                    wrapMode: Text.Wrap
                }
            }

            Grid {
                id: stageGrid
                objectName: "stageGrid"
                readonly property real cellWidth:
                    (width - homeModel.cellSpacing * (columns - 1)) / columns
                readonly property real cellHeight: cellWidth / homeModel.cellAspect
                width: parent.width
                columns: homeModel.columns
                spacing: homeModel.cellSpacing
                function focusCard(i: int) {
                    const item = stageRepeater.itemAt(i)
                    if (!item)
                        return
                    item.forceActiveFocus()
                    page.ensureVisible(item)
                }
                function hasFocusedCard(): bool {
                    for (let i = 0; i < stageRepeater.count; ++i) {
                        const item = stageRepeater.itemAt(i)
                        if (item && item.activeFocus)
                            return true
                    }
                    return false
                }
                Repeater {
                    id: stageRepeater
                    model: homeModel.stages
                    delegate: StageCard {
                        id: stageCard
                        required property stageCardData card
                        required property int index
                        objectName: "stageCard" + index
                        width: stageGrid.cellWidth
                        height: stageGrid.cellHeight
                        stage: card
                        onClicked: Navigation.open("stage", card.id)
                        Keys.onLeftPressed: stageGrid.focusCard(stageCard.index - 1)
                        Keys.onRightPressed: stageGrid.focusCard(stageCard.index + 1)
                        Keys.onUpPressed: stageGrid.focusCard(stageCard.index - stageGrid.columns)
                        Keys.onDownPressed: stageGrid.focusCard(stageCard.index + stageGrid.columns)
                    }
                }
            }

            HeroCard {
                objectName: "conclusionCard"
                width: parent.width
                height: implicitHeight
                fromColor: Theme.greenFrom
                toColor: Theme.greenTo
                icon: "flag"
                label: "全书结语"
                title: "Pathwend，一程一里，慢慢前行"
                line: "持续成长的群体——沙龙，是路，不是终点"
                lineOpacity: 0.7
                onClicked: Navigation.open("conclusion")
            }
        }
    }
}
