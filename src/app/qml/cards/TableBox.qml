pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pathwend

// An inline table: header row tinted, 1-pixel grid lines, a bordered box with
// corner radius 8 that scrolls sideways when the table is wider than the card.
// `table` holds the cells row by row, `columns` to a row: every row is already
// cut or padded to the header's cell count.
Item {
    id: root
    property cardPieceData table
    readonly property int columns: root.table.columns
    readonly property int rowCount: root.columns > 0 ? Math.floor(root.table.cells.length / root.columns) : 0
    readonly property color lineColor: Theme.tableLine

    objectName: "tableBox"
    width: parent ? parent.width : implicitWidth
    implicitWidth: grid.implicitWidth + 2
    implicitHeight: grid.implicitHeight + 2

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: Theme.radiusM
        color: "transparent"
        border.color: root.lineColor
        border.width: 1
        z: 2
    }

    // The header tint sits under the scrolling grid so its top corners follow the frame.
    Item {
        x: 1; y: 1
        width: parent.width - 2
        height: cells.count > 0 && cells.itemAt(0) ? cells.itemAt(0).height : 0
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + 8
            radius: 7
            color: Theme.tableHeaderTint // 0xFF5AADAD at alpha 31
        }
    }

    Flickable {
        id: flick
        x: 1; y: 1
        width: parent.width - 2
        height: grid.implicitHeight
        contentWidth: grid.width
        contentHeight: grid.implicitHeight
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        clip: true
        ScrollBar.horizontal: ScrollBar { policy: flick.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        GridLayout {
            id: grid
            width: Math.max(flick.width, implicitWidth)
            columns: Math.max(1, root.columns)
            rowSpacing: 0
            columnSpacing: 0

            Repeater {
                id: cells
                model: root.rowCount * root.columns
                delegate: Rectangle {
                    id: cell
                    required property int index
                    readonly property int row: Math.floor(index / root.columns)
                    readonly property int column: index % root.columns
                    readonly property textStyleData cellStyle: row === 0 ? root.table.headerStyle : root.table.bodyStyle
                    objectName: "tableCell_" + row + "_" + column
                    property alias text: cellText.text
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    implicitWidth: cellText.implicitWidth + 20
                    implicitHeight: cellText.implicitHeight + 14
                    color: "transparent"

                    Text {
                        id: cellText
                        x: 10; y: 7
                        text: root.table.cells[cell.index]
                        color: cell.cellStyle.color
                        font.family: Theme.fontFamily
                        font.pixelSize: Math.round(cell.cellStyle.size * Services.settings.textScale)
                        font.weight: cell.cellStyle.weight
                    }
                    // Grid lines between cells; the frame draws the outer edge.
                    Rectangle {
                        visible: cell.column < root.columns - 1
                        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                        width: 1
                        color: root.lineColor
                    }
                    Rectangle {
                        visible: cell.row < root.rowCount - 1
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                        height: 1
                        color: root.lineColor
                    }
                }
            }
        }
    }
}
