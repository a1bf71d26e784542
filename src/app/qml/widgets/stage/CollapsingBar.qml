pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pathwend

// A top bar that shrinks as the page scrolls, from `expandedHeight` to a
// pinned 56. Tall, it is a top-to-bottom gradient with the title near its
// bottom; shrunk, it is plain `from` with the title beside the back arrow.
Item {
    id: bar
    property real expandedHeight: 140
    property real scrollOffset: 0
    property string title
    property string subtitle
    property bool showSubtitle: false
    property color from: Theme.goldFrom
    property color to: Theme.goldTo
    property bool showProgress: false
    property real progress: 0
    readonly property real collapsedHeight: 56
    // 0 fully shown, 1 shrunk to the pinned bar.
    readonly property real collapse: expandedHeight <= collapsedHeight ? 1
        : Math.max(0, Math.min(1, scrollOffset / (expandedHeight - collapsedHeight)))
    signal backClicked()

    objectName: "collapsingBar"
    width: parent ? parent.width : 360
    height: Math.max(collapsedHeight, expandedHeight - Math.max(0, scrollOffset))
    clip: true

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: bar.from }
            GradientStop {
                position: 1
                color: Qt.rgba(bar.to.r + (bar.from.r - bar.to.r) * bar.collapse,
                               bar.to.g + (bar.from.g - bar.to.g) * bar.collapse,
                               bar.to.b + (bar.from.b - bar.to.b) * bar.collapse, 1)
            }
        }
    }

    ToolButton {
        objectName: "backButton"
        Accessible.name: "返回"
        x: 4
        y: (bar.collapsedHeight - height) / 2
        contentItem: MaterialIcon { name: "arrow_back"; color: Theme.onColour }
        onClicked: bar.backClicked()
    }

    Text {
        id: titleText
        objectName: "barTitle"
        x: 56
        width: (bar.width - 56 - 16) / scale
        transformOrigin: Item.BottomLeft
        // Shrinks a little with the bar, so that two lines still fit in 56.
        scale: 1 - 0.2 * bar.collapse
        // Near the bottom of the tall bar (above the subtitle); centred in the
        // pinned one.
        y: {
            const shown = height * scale
            const below = subtitleText.visible ? subtitleText.height + 2 : 0
            const bottomY = bar.height - 14 - below - height
            const centredY = (bar.collapsedHeight - shown) / 2 - (height - shown)
            return Math.max(centredY, bottomY)
        }
        text: bar.title
        color: Theme.onColour
        font.pixelSize: Theme.sizeTitleLarge
        font.bold: true
        font.family: Theme.fontFamily
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    Text {
        id: subtitleText
        objectName: "barSubtitle"
        visible: bar.showSubtitle
        x: 56
        y: titleText.y + titleText.height + 2
        opacity: Math.max(0, 1 - 2 * bar.collapse)
        width: bar.width - 56 - 16
        text: bar.subtitle
        color: Theme.alpha(Theme.onColour, 0.70)
        font.pixelSize: Theme.sizeCaption
        font.family: Theme.fontFamily
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    Item {
        objectName: "progressLine"
        visible: bar.showProgress
        anchors.bottom: parent.bottom
        width: parent.width
        height: 3
        Rectangle { anchors.fill: parent; color: Theme.alpha(Theme.onColour, 0.24) }
        Rectangle {
            objectName: "progressFill"
            height: parent.height
            width: parent.width * Math.max(0, Math.min(1, bar.progress))
            color: Theme.onColour
        }
    }
}
