pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The lamp layout of a 💡 card's text: for each lamp, the reference (plain,
// not selectable), the quoted verse and the interpretation, one under the
// other; text without verse marks as it is.
Column {
    id: root
    property list<lampData> lamps

    objectName: "lampContent"
    width: parent ? parent.width : implicitWidth

    Repeater {
        model: root.lamps
        delegate: Column {
            id: lamp
            required property lampData modelData
            readonly property bool isVerse: modelData.kind === "verse"
            width: root.width
            objectName: "lamp_" + modelData.kind

            StyledText {
                visible: !lamp.isVerse
                styled: lamp.modelData.text
            }
            Text {
                objectName: "lampReference"
                visible: lamp.isVerse
                width: parent.width
                wrapMode: Text.Wrap
                text: lamp.modelData.reference
                color: lamp.modelData.referenceStyle.color
                font.family: Theme.fontFamily
                font.pixelSize: Math.round(lamp.modelData.referenceStyle.size * Services.settings.textScale)
                font.weight: lamp.modelData.referenceStyle.weight
                lineHeight: lamp.modelData.referenceStyle.lineHeight
            }
            Item { visible: lamp.isVerse; width: 1; height: 4 }
            StyledText {
                objectName: "lampVerse"
                visible: lamp.isVerse
                styled: lamp.modelData.verse
            }
            Item { visible: lamp.isVerse && lamp.modelData.hasInterpretation; width: 1; height: 4 }
            StyledText {
                objectName: "lampInterpretation"
                visible: lamp.isVerse && lamp.modelData.hasInterpretation
                styled: lamp.modelData.interpretation
            }
            Item { width: 1; height: lamp.modelData.gapBelow }
        }
    }
}
