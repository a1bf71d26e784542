pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pathwend

// The lamp layout of a 💡 card's text: for each lamp, the reference (plain,
// not selectable), the quoted verse and the interpretation, one under the
// other; text without verse marks as it is.
Column {
    id: root
    property var lamps: []

    objectName: "lampContent"
    width: parent ? parent.width : implicitWidth

    Repeater {
        model: root.lamps
        delegate: Column {
            id: lamp
            required property var modelData
            readonly property bool isVerse: modelData.kind === "verse"
            width: root.width
            objectName: "lamp_" + modelData.kind

            StyledText {
                visible: !lamp.isVerse
                styled: lamp.isVerse ? ({}) : lamp.modelData.text
            }
            Text {
                objectName: "lampReference"
                visible: lamp.isVerse
                width: parent.width
                wrapMode: Text.Wrap
                text: lamp.isVerse ? lamp.modelData.reference : ""
                readonly property var st: lamp.isVerse ? lamp.modelData.referenceStyle : ({})
                color: st.color !== undefined ? st.color : Theme.lampInk
                font.family: Theme.fontFamily
                font.pixelSize: st.size !== undefined ? Math.round(st.size) : Theme.sizeBody
                font.weight: st.weight !== undefined ? st.weight : Font.Bold
                lineHeight: st.lineHeight !== undefined ? st.lineHeight : 1.6
            }
            Item { visible: lamp.isVerse; width: 1; height: 4 }
            StyledText {
                objectName: "lampVerse"
                visible: lamp.isVerse
                styled: lamp.isVerse ? lamp.modelData.verse : ({})
            }
            Item { visible: lamp.isVerse && lamp.modelData.interpretation !== undefined; width: 1; height: 4 }
            StyledText {
                objectName: "lampInterpretation"
                visible: lamp.isVerse && lamp.modelData.interpretation !== undefined
                styled: visible ? lamp.modelData.interpretation : ({})
            }
            Item { width: 1; height: lamp.modelData.gapBelow }
        }
    }
}
