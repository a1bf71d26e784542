pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// One collapsible card of a section block. Collapsed: the icon in a tinted
// square, the title and a chevron; a tap opens it and shows its pieces.
Item {
    id: root
    property string icon
    property string title
    property color accent: Theme.primary
    property list<cardPieceData> pieces
    property bool expanded: false
    // The body is built on the first expand, not with the card: most cards
    // of a long section are never opened.
    property bool _bodyBuilt: root.expanded
    onExpandedChanged: if (root.expanded) root._bodyBuilt = true

    function tinted(alpha: real): color { return Theme.alpha(root.accent, alpha) }
    function pieceItem(i: int): Item { return pieceList.pieceItem(i) }
    // Opens or closes the card (a tap, Enter or Space on the focused header).
    function toggle() { root.expanded = !root.expanded }

    objectName: "sectionCard"
    width: parent ? parent.width : 360
    implicitHeight: box.height + 12 // 12 to the next card

    Shadow {
        anchors.fill: box
        anchors.topMargin: Theme.spacingXXS
        // A glow: the box itself, softly blurred.
        blur: 12.5
        spread: -1
        radius: box.radius
        color: root.tinted(0.08)
    }

    Rectangle {
        id: box
        width: parent.width
        height: content.height
        radius: 14
        color: Theme.onColour
        border.width: 1
        border.color: root.tinted(0.20)

        Column {
            id: content
            width: parent.width

            Item {
                id: header
                objectName: "cardHeader"
                width: parent.width
                height: 64
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: root.title + (root.expanded ? "，已展开" : "，已收起")
                Accessible.onPressAction: root.toggle()
                Keys.onReturnPressed: root.toggle()
                Keys.onEnterPressed: root.toggle()
                Keys.onSpacePressed: event => { root.toggle(); event.accepted = true }

                // Focus visible: a ring inside the card's edge.
                Rectangle {
                    objectName: "focusRing"
                    anchors.fill: parent
                    anchors.margins: 3
                    radius: 11
                    color: "transparent"
                    border.width: 2
                    border.color: root.accent
                    visible: header.activeFocus
                }

                Rectangle {
                    id: iconBox
                    objectName: "cardIconBox"
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    radius: 10
                    color: root.tinted(0.12)
                    EmojiIcon {
                        objectName: "cardIcon"
                        anchors.centerIn: parent
                        text: root.icon
                        size: 18
                    }
                }
                Text {
                    objectName: "cardTitle"
                    anchors.left: iconBox.right
                    anchors.leftMargin: Theme.spacingL
                    anchors.right: chevron.left
                    anchors.rightMargin: Theme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.title
                    elide: Text.ElideRight
                    color: root.accent
                    font.pixelSize: Theme.sizeBody
                    font.bold: true
                    font.family: Theme.fontFamily
                }
                Text {
                    id: chevron
                    objectName: "cardChevron"
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spacingL
                    anchors.verticalCenter: parent.verticalCenter
                    text: "unfold_more"
                    font.family: "Material Icons Outlined"
                    font.pixelSize: Theme.sizeIcon
                    color: root.tinted(0.5)
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.expanded = !root.expanded
                }
            }

            Item {
                objectName: "cardBody"
                visible: root.expanded
                width: parent.width
                height: visible ? pieceList.height + 16 : 0

                CardPieces {
                    id: pieceList
                    objectName: "cardPieces"
                    x: 16
                    width: parent.width - 32
                    pieces: root._bodyBuilt ? root.pieces : []
                }
            }
        }
    }
}
