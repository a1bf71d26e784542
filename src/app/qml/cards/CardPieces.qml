pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The pieces of a card or of the stopover body, one under the other, each
// with its own space above: styled text, a table or a lamp layout. A piece
// that fails to load takes no space; the others still show.
Column {
    id: root
    property list<cardPieceData> pieces
    width: parent ? parent.width : implicitWidth

    // The item showing piece `i` (its styled text, table or lamps), or null.
    function pieceItem(i: int): Item {
        const slot = pieces.itemAt(i)
        if (!slot)
            return null
        for (let k = 0; k < slot.children.length; ++k) {
            const child = slot.children[k]
            if (!(child instanceof Repeater))
                return child
        }
        return null
    }

    Repeater {
        id: pieces
        model: root.pieces
        delegate: Column {
            id: slot
            required property cardPieceData modelData
            objectName: "piece_" + modelData.kind
            width: root.width
            topPadding: modelData.gapAbove

            // One of the three, by kind.
            Repeater {
                model: slot.modelData.kind === "table" ? 1 : 0
                delegate: TableBox {
                    width: slot.width
                    table: slot.modelData
                }
            }
            Repeater {
                model: slot.modelData.kind === "lamps" ? 1 : 0
                delegate: LampContent {
                    width: slot.width
                    lamps: slot.modelData.lamps
                }
            }
            Repeater {
                model: slot.modelData.kind !== "table" && slot.modelData.kind !== "lamps" ? 1 : 0
                delegate: StyledText {
                    width: slot.width
                    styled: slot.modelData.text
                }
            }
        }
    }
}
