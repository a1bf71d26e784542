import QtQuick

// The cards of a section's blocks, in order (`cards` from SectionCardsModel).
// A card that cannot be built leaves an empty placeholder; the others show.
Column {
    id: root
    property var cards: []
    width: parent ? parent.width : implicitWidth

    Repeater {
        model: root.cards
        delegate: Loader {
            id: slot
            required property var modelData
            width: root.width
            height: status === Loader.Ready && item ? item.implicitHeight : 0
            sourceComponent: modelData.placeholder ? placeholder
                           : modelData.icon === "👣" ? footprint : section

            Component { id: placeholder; Item { objectName: "cardPlaceholder" } }
            Component {
                id: section
                SectionCard {
                    icon: slot.modelData.icon
                    title: slot.modelData.title
                    accent: slot.modelData.color
                    pieces: slot.modelData.pieces
                }
            }
            Component {
                id: footprint
                FootprintCard {
                    accent: slot.modelData.color
                    pieces: slot.modelData.pieces
                }
            }
        }
    }
}
