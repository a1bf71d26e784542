pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// An emoji in colour, in the box a line of it in the colour emoji face takes.
// Drawn once per emoji and size and kept as a picture (EmojiImages): laid out
// as text, its bitmap would be decoded again every time a card is built.
Item {
    id: icon
    property real size: 18
    property string text
    readonly property int pixelSize: Math.round(icon.size)
    readonly property size box: EmojiImages.boxSize(icon.text, icon.pixelSize)

    implicitWidth: icon.box.width
    implicitHeight: icon.box.height

    // At the box's top left and its own size, so it is never resampled (at a
    // half-pixel place it is taken pixel for pixel, as a glyph is); the image
    // engine asks the picture at the screen's scale.
    Image {
        objectName: "emojiPicture"
        smooth: false
        sourceSize: EmojiImages.pixels(icon.text, icon.pixelSize, 1)
        source: EmojiImages.source(icon.text, icon.pixelSize)
    }
}
