pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// "搜索": one field; the hits appear as the reader types (after 150 ms of
// quiet), titles first, then in reading order. Enter or a click opens the
// hit's section with its card open and the hit marked.
Page {
    id: screen
    objectName: "SearchScreen"
    property string initialQuery
    readonly property alias model: searchModel
    readonly property alias field: queryField
    readonly property alias results: list

    SearchScreenModel {
        id: searchModel
        highlightColor: Theme.amberEdge
    }
    Component.onCompleted: {
        if (screen.initialQuery.length > 0) {
            queryField.text = screen.initialQuery
            searchModel.searchNow()
        }
        queryField.forceActiveFocus()
    }
    // Back from the opened section: the field takes the keys again.
    StackView.onActivated: queryField.forceActiveFocus()

    function openCurrent() {
        searchModel.searchNow()
        if (searchModel.count === 0)
            return
        searchModel.openAt(Math.max(0, list.currentIndex))
    }

    background: Rectangle { color: Theme.paper }
    header: ToolBar {
        Material.elevation: 0
        Material.background: Theme.appBar
        Material.foreground: Theme.appBarText
        height: 60
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingXS
            anchors.rightMargin: Theme.spacingM
            spacing: Theme.spacingXS
            ToolButton {
                objectName: "backButton"
                contentItem: MaterialIcon { name: "arrow_back"; color: Theme.appBarText }
                Accessible.name: "返回"
                onClicked: Navigation.back()
            }
            TextField {
                id: queryField
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: "搜索手册：一句话、一个词、经文"
                placeholderTextColor: Theme.alpha(Theme.appBarText, 0.7)
                color: Theme.appBarText
                font.pixelSize: Theme.sizeBody + 2
                font.family: Theme.fontFamily
                Material.accent: Theme.appBarText
                selectByMouse: true
                inputMethodHints: Qt.ImhNoPredictiveText
                Accessible.name: "搜索手册"
                Accessible.role: Accessible.EditableText
                onTextChanged: searchModel.query = text
                Keys.onReturnPressed: screen.openCurrent()
                Keys.onEnterPressed: screen.openCurrent()
                Keys.onDownPressed: {
                    if (list.count > 0) {
                        list.currentIndex = Math.min(list.currentIndex + 1, list.count - 1)
                        list.positionViewAtIndex(list.currentIndex, ListView.Contain)
                    }
                }
                Keys.onUpPressed: {
                    if (list.currentIndex > 0) {
                        list.currentIndex -= 1
                        list.positionViewAtIndex(list.currentIndex, ListView.Contain)
                    }
                }
            }
        }
    }

    Label {
        objectName: "searchCount"
        id: countLine
        x: 16
        y: 10
        width: parent.width - 32
        visible: searchModel.searchedQuery.trim().length > 0
        text: searchModel.count > 0 ? "找到 " + searchModel.count + " 处" : "没有找到「" + searchModel.searchedQuery.trim() + "」"
        color: Theme.inkMuted
        font.pixelSize: Theme.sizeSmall
        font.family: Theme.fontFamily
    }

    ListView {
        id: list
        objectName: "searchResults"
        anchors.fill: parent
        anchors.topMargin: countLine.visible ? 36 : 8
        clip: true
        model: searchModel
        currentIndex: 0
        spacing: Theme.spacingS
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }
        Accessible.name: "搜索结果"
        Accessible.role: Accessible.List
        onCountChanged: currentIndex = 0

        delegate: ItemDelegate {
            id: hit
            objectName: "searchHit"
            required property int index
            required property string place
            required property string title
            required property string cardTitle
            required property string snippet
            required property string snippetHtml
            required property bool inTitle
            readonly property bool current: ListView.isCurrentItem

            x: 16
            width: list.width - 32
            padding: Theme.spacingM
            Accessible.role: Accessible.ListItem
            Accessible.name: hit.place + " " + hit.title + (hit.cardTitle.length > 0 ? " " + hit.cardTitle : "") + "：" + hit.snippet
            background: Rectangle {
                radius: Theme.radiusL
                color: Theme.card
                border.width: hit.current ? 2 : 1
                border.color: hit.current ? Theme.primary : Theme.divider
            }
            contentItem: Column {
                spacing: Theme.spacingXS
                RowLayout {
                    width: parent.width
                    spacing: Theme.spacingS
                    Text {
                        objectName: "hitPlace"
                        text: hit.place
                        color: Theme.brownFrom
                        font.pixelSize: Theme.sizeCaption
                        font.family: Theme.fontFamily
                        font.bold: true
                    }
                    Text {
                        objectName: "hitTitle"
                        Layout.fillWidth: true
                        text: hit.title + (hit.cardTitle.length > 0 ? " · " + hit.cardTitle : "")
                        color: Theme.ink
                        font.pixelSize: Theme.sizeBody
                        font.family: Theme.fontFamily
                        font.bold: true
                        elide: Text.ElideRight
                    }
                }
                Text {
                    objectName: "hitSnippet"
                    width: parent.width
                    text: hit.snippetHtml
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: Theme.bodyInk
                    font.pixelSize: Theme.sizeBody
                    font.family: Theme.fontFamily
                }
            }
            onClicked: {
                list.currentIndex = hit.index
                searchModel.openAt(hit.index)
            }
        }
    }
}
