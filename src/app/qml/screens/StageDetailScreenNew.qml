import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// One stage (程): its perspective, introduction and notes, the grid of its
// sections with their read marks, and its stopover. Pushed by the home page
// with the stage id and the stage's entry from the table of contents.
Page {
    id: screen
    objectName: "StageDetailScreenNew"
    property string stageId
    property var stage: ({})

    readonly property var theme: ApplicationWindow.window && ApplicationWindow.window.theme
                                 ? ApplicationWindow.window.theme : ({})
    readonly property alias model: stageModel
    // A section opened from the grid has been marked read maybe: reload the
    // read ids when it closes. The stopover does not ask for this.
    property bool _reloadOnReturn: false

    function navigator() {
        if (screen.StackView.view)
            return screen.StackView.view
        return ApplicationWindow.window ? ApplicationWindow.window.navigator : null
    }

    function openSection(sectionId, displayTitle, record, reloadOnReturn) {
        const nav = navigator()
        if (!nav)
            return
        _reloadOnReturn = reloadOnReturn
        nav.push(sectionComponent, {
            stageId: screen.stageId,
            sectionId: sectionId,
            displayTitle: displayTitle,
            section: record
        })
    }

    StackView.onActivated: {
        if (_reloadOnReturn) {
            _reloadOnReturn = false
            stageModel.reloadReadIds()
        }
    }

    StageDetailModel {
        id: stageModel
        stageId: screen.stageId
        stage: screen.stage ? screen.stage : ({})
    }
    Component.onCompleted: stageModel.start()

    Component {
        id: sectionComponent
        SectionDetailScreen { }
    }

    background: Rectangle { color: screen.theme.background !== undefined ? screen.theme.background : "#FDF8F3" }

    header: ToolBar {
        objectName: "stageBar"
        Material.elevation: 0
        Material.background: screen.theme.appBar !== undefined ? screen.theme.appBar : "#D4A574"
        Material.foreground: "white"
        height: 56

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            spacing: 4
            ToolButton {
                objectName: "backButton"
                contentItem: MaterialIcon { name: "arrow_back"; color: "white" }
                onClicked: {
                    const nav = screen.navigator()
                    if (nav)
                        nav.pop()
                }
            }
            Column {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                Label {
                    objectName: "barTitle"
                    width: parent.width
                    text: stageModel.barTitle
                    color: "white"
                    font.pixelSize: 16
                    font.bold: true
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "barSubtitle"
                    visible: text.length > 0
                    width: parent.width
                    text: stageModel.barSubtitle
                    color: Qt.rgba(1, 1, 1, 0.70)
                    font.pixelSize: 12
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
        Material.accent: "#D4A574"
    }

    Label {
        objectName: "loadFailed"
        anchors.centerIn: parent
        visible: !stageModel.loading && !stageModel.hasRecord
        text: "内容加载失败"
        font.pixelSize: 15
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
            spacing: 12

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
                accent: "#FF8B7355"
                textColor: "#FF555555"
                textSize: 13
                fill: "white"
                edge: Qt.rgba(0xD4 / 255, 0xA5 / 255, 0x74 / 255, 0.30)
            }

            NoteCard {
                objectName: "themeCard"
                visible: stageModel.guide.length > 0
                icon: "lightbulb"
                heading: "主题"
                text: stageModel.guide
                accent: "#FF2E7D32"
                textColor: "#FF3B4A3C"
                textSize: 12
                fill: "#FFE8F5E9"
                edge: Qt.rgba(0x81 / 255, 0xC7 / 255, 0x84 / 255, 0.50)
            }

            NoteCard {
                objectName: "privacyCard"
                visible: stageModel.privacyNotes.length > 0
                icon: "privacy_tip"
                heading: "隐私提示"
                text: stageModel.privacyNotes
                accent: "#FFE65100"
                textColor: "#FF5D4037"
                textSize: 12
                fill: "#FFFFF3E0"
                edge: Qt.rgba(0xFF / 255, 0xB7 / 255, 0x4D / 255, 0.50)
            }

            NoteCard {
                objectName: "noticeCard"
                icon: "info"
                heading: ""
                text: stageModel.noticeText
                accent: "#FFE65100"
                textColor: "#FF6D4C1F"
                textSize: 12
                fill: "#FFFFF8E1"
                edge: Qt.rgba(0xFF / 255, 0xD5 / 255, 0x4F / 255, 0.50)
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
                    model: stageModel.sections
                    delegate: StageSectionCard {
                        required property var modelData
                        card: modelData
                        width: grid.cellWidth
                        height: grid.cellHeight
                        onClicked: screen.openSection(modelData.id, modelData.displayTitle, modelData.record, true)
                    }
                }
            }

            StayCard {
                visible: stageModel.hasStopover
                stay: stageModel.stopover
                onClicked: screen.openSection(stageModel.stopover.id, stageModel.stopover.displayTitle,
                                              stageModel.stopover.record, false)
            }
        }
    }
}
