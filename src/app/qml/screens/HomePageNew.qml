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

    HomePageModel {
        id: homeModel
        availableWidth: page.availableWidth
        availableHeight: page.availableHeight
    }
    Component.onCompleted: homeModel.start()
    // A screen pushed over the tabs has closed: the reader may have marked
    // sections meanwhile.
    onShownAgain: homeModel.reloadProgress()

    background: Rectangle { color: Theme.paper }
    header: TitleBar {
        visible: !homeModel.loading && !homeModel.failed
        title: homeModel.title
        subtitle: homeModel.subtitle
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
                spacing: 4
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
                Repeater {
                    model: homeModel.stages
                    delegate: StageCard {
                        required property stageCardData card
                        required property int index
                        objectName: "stageCard" + index
                        width: stageGrid.cellWidth
                        height: stageGrid.cellHeight
                        stage: card
                        onClicked: Navigation.open("stage", card.id)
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
