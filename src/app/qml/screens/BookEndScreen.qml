pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pathwend

// The frame both book-end screens (preface, conclusion) share: the title bar,
// the loading and failure states, and a scrolling column that opens with the
// header card. A screen adds its own cards after the header.
Page {
    id: screen
    // The screen's model (PrefaceScreenModel or ConclusionScreenModel).
    property BookEndModel model
    // The header card: icon, label and gradient.
    property string headerIcon
    property string headerLabel
    property color headerFrom: Theme.brownFrom
    property color headerTo: Theme.brownTo
    // The cards after the header.
    default property alias cards: column.data

    Component.onCompleted: screen.model.start()

    background: Rectangle { color: Theme.paper }
    header: TitleBar {
        title: screen.model.title
        subtitle: screen.model.subtitle
        showSubtitle: screen.model.hasSubtitle
        subtitleColor: Theme.alpha(Theme.appBarText, 0.7)
        showBack: true
        onBackClicked: Navigation.back()
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: screen.model.loading
        visible: running
    }
    Text {
        objectName: "loadFailed"
        anchors.centerIn: parent
        visible: !screen.model.loading && !screen.model.hasRecord
        text: "内容加载失败"
        color: Theme.quietInk
        font.pixelSize: Theme.sizeBodyLarge
    }

    Flickable {
        id: scroll
        objectName: "contentScroll"
        anchors.fill: parent
        visible: screen.model.hasRecord
        contentWidth: width
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: column
            x: 16
            y: 16
            width: scroll.width - 32
            spacing: Theme.spacingL

            GradientCard {
                objectName: "headerCard"
                width: parent.width
                height: headerBody.implicitHeight + 48
                radius: Theme.radiusXL
                fromColor: screen.headerFrom
                toColor: screen.headerTo
                ColumnLayout {
                    id: headerBody
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 10
                    RowLayout {
                        spacing: 10
                        MaterialIcon { name: screen.headerIcon; size: 30; color: Theme.onColour }
                        Text {
                            text: screen.headerLabel
                            color: Theme.onColour
                            font.pixelSize: Theme.sizeDisplay
                            font.bold: true
                        }
                    }
                    Text {
                        text: "Pathwend，慢慢长成"
                        color: Theme.onColour
                        font.pixelSize: Theme.sizeTitle
                        font.bold: true
                    }
                }
            }
        }
    }
}
