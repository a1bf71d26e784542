pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The soft shadow under a card, drawn as two translucent rounded rectangles
// behind it: no offscreen layer per card, so a page of cards costs no extra
// texture memory and shows in its first frame. `elevation` 0 draws nothing;
// higher elevations spread a little further.
Item {
    id: shadow
    property real radius: Theme.cardRadius
    property int elevation: 1

    visible: elevation > 0

    Rectangle {
        x: -1
        y: shadow.elevation > 1 ? 2 : 1
        width: shadow.width + 2
        height: shadow.height + 1
        radius: shadow.radius + 1
        color: Theme.alpha(Theme.black, shadow.elevation > 1 ? 0.07 : 0.05)
    }
    Rectangle {
        y: 1
        width: shadow.width
        height: shadow.height
        radius: shadow.radius
        color: Theme.alpha(Theme.black, shadow.elevation > 1 ? 0.12 : 0.09)
    }
}
