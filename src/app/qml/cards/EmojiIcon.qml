pragma ComponentBehavior: Bound
import QtQuick

// An emoji in colour: the colour emoji font must be named, or a plain glyph of
// the bare character (⚠ in ⚠️) from another font wins and shows black.
Text {
    property real size: 18
    font.family: "Noto Color Emoji"
    font.pixelSize: Math.round(size)
    renderType: Text.QtRendering
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
