pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The cards of a section's blocks, in order (`cards` from the section model).
// A card that cannot be built leaves an empty placeholder; the others show.
Column {
    id: root
    property list<blockCardData> cards
    width: parent ? parent.width : implicitWidth

    // The card of block `i`, or null.
    function cardAt(i: int): SectionCard { return cardRepeater.itemAt(i) as SectionCard }

    Repeater {
        id: cardRepeater
        model: root.cards
        delegate: SectionCard {
            required property blockCardData modelData
            readonly property bool placeholder: modelData.placeholder
            // The footprints of those who went before carry their own title.
            readonly property bool footprint: !placeholder && modelData.icon === "👣"
            objectName: placeholder ? "cardPlaceholder" : footprint ? "footprintCard" : "sectionCard"
            visible: !placeholder
            width: root.width
            height: placeholder ? 0 : implicitHeight
            icon: placeholder ? "" : modelData.icon
            title: placeholder ? "" : footprint ? "过来人的脚印" : modelData.title
            accent: placeholder ? Theme.primary : modelData.color
            pieces: placeholder ? [] : modelData.pieces
        }
    }
}
