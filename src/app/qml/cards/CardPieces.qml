import QtQuick

// The pieces of a card or of the stopover body, one under the other, each
// with its own space above: styled text, a table or a lamp layout. A piece
// that fails to load takes no space; the others still show.
Column {
    id: root
    property var pieces: []
    width: parent ? parent.width : implicitWidth

    Repeater {
        model: root.pieces
        delegate: Item {
            id: slot
            required property var modelData
            objectName: "piece_" + modelData.kind
            width: root.width
            height: modelData.gapAbove + (loader.status === Loader.Ready && loader.item ? loader.item.height : 0)

            Loader {
                id: loader
                y: slot.modelData.gapAbove
                width: parent.width
                sourceComponent: slot.modelData.kind === "table" ? tableComponent
                               : slot.modelData.kind === "lamps" ? lampsComponent : textComponent
            }
            Component {
                id: textComponent
                StyledText { styled: slot.modelData.text }
            }
            Component {
                id: tableComponent
                TableBox {
                    rows: slot.modelData.rows
                    headerStyle: slot.modelData.headerStyle
                    bodyStyle: slot.modelData.bodyStyle
                }
            }
            Component {
                id: lampsComponent
                LampContent { lamps: slot.modelData.lamps }
            }
        }
    }
}
