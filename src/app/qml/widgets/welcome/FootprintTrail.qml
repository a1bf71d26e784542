pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The footprint trail of the entrance: a glowing line that fills from the
// left and five footprints that step in one after another. Its children may
// reach past its 230 × 62 box.
Item {
    id: trail
    required property real t
    required property WelcomeScreenModel timing
    readonly property real lineFraction: timing.stage(t, 100, 2900)

    width: 230
    height: 62
    opacity: timing.stage(t, 1050, 500)

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 3
        color: WelcomePalette.alpha(WelcomePalette.tan, 0x24)
    }
    Shadow {
        x: 0
        radius: 0
        y: trail.height - 3
        width: bar.width
        height: 3
        visible: width > 0
        color: WelcomePalette.alpha(WelcomePalette.gold, 0x99)
        blur: 12
    }
    Rectangle {
        id: bar
        objectName: "welcomeTrailLine"
        y: trail.height - 3
        width: trail.width * trail.lineFraction
        height: 3
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: WelcomePalette.gold }
            GradientStop { position: 1; color: WelcomePalette.lightGold }
        }
    }

    Repeater {
        model: [{ left: 2, bottom: 12 }, { left: 52, bottom: 24 }, { left: 102, bottom: 14 },
                { left: 152, bottom: 26 }, { left: 200, bottom: 16 }]
        delegate: Image {
            id: print
            required property var modelData
            required property int index
            readonly property real q: Math.max(0, Math.min(1, trail.timing.eased(trail.t, 1100 + 200 * index, 500)))
            x: modelData.left
            y: trail.height - modelData.bottom - 30
            width: 30
            height: 30
            source: "qrc:/assets/images/footprint_icon.png"
            sourceSize.width: 60
            sourceSize.height: 60
            smooth: true
            scale: 0.4 + 0.6 * q
            rotation: 14 * q - 14
            opacity: 0.95 * q
        }
    }
}
