pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// The night-scene welcome: road, particles and a timed 3.2-s entrance of the
// logo, title, slogans and figures, the next-meeting card with its live
// countdown, and a breathing hint. Hands over once: at the first tap anywhere
// or when the display duration has passed (unless told to stay until a tap).
Item {
    id: screen
    objectName: "welcomeScreen"

    property int displayDuration: 4200
    property bool stay: false
    signal done()

    WelcomeScreenModel {
        id: welcomeModel
        displayDuration: screen.displayDuration
        stay: screen.stay
        onEnter: screen.done()
    }
    Component.onCompleted: welcomeModel.start()

    // _boot: 0 → 1 once over the entrance; _road: the 26.4-s road cycle;
    // _pulse: 0 → 1 → 0 … every 1.8 s (the model holds the periods and, for a
    // pinned clock in tests, the values at that time).
    property real bootValue: 0
    property real roadRunning: 0
    property real pulseRunning: 0
    readonly property real roadValue: welcomeModel.clockPinned ? welcomeModel.pinnedRoadValue : roadRunning
    readonly property real pulseValue: welcomeModel.clockPinned ? welcomeModel.pinnedPulseValue : pulseRunning
    // The entrance clock in milliseconds, 0 … 3200.
    readonly property real t: welcomeModel.clockPinned ? welcomeModel.pinnedTime : bootValue * welcomeModel.bootDuration

    NumberAnimation {
        target: screen
        property: "bootValue"
        running: !welcomeModel.clockPinned
        from: 0
        to: 1
        duration: welcomeModel.bootDuration
    }
    NumberAnimation {
        target: screen
        property: "roadRunning"
        running: !welcomeModel.clockPinned
        from: 0
        to: 1
        duration: welcomeModel.roadCycle
        loops: Animation.Infinite
    }
    SequentialAnimation {
        running: !welcomeModel.clockPinned
        loops: Animation.Infinite
        NumberAnimation { target: screen; property: "pulseRunning"; from: 0; to: 1; duration: welcomeModel.pulseHalf }
        NumberAnimation { target: screen; property: "pulseRunning"; from: 1; to: 0; duration: welcomeModel.pulseHalf }
    }

    // Entrance helpers (all times in ms): progress p of a step, eased.
    function eased(start: real, duration: real): real {
        return welcomeModel.eased(screen.t, start, duration)
    }

    NightBackground {
        anchors.fill: parent
    }

    // The whole window is one tap target, also where nothing is drawn.
    TapHandler {
        onTapped: welcomeModel._enter()
    }

    Item {
        id: column
        objectName: "welcomeColumn"
        width: Math.min(parent.width, 520)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        SalonAppBar {
            id: appBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            chipText: welcomeModel.chipText
        }

        // The stage: laid out at the column's width, scaled down (never up)
        // to fit the height left over, anchored at the top centre, clipped.
        Item {
            id: stage
            objectName: "welcomeStage"
            anchors.top: appBar.bottom
            anchors.bottom: hint.top
            anchors.left: parent.left
            anchors.right: parent.right
            clip: true

            Column {
                id: stageContent
                objectName: "welcomeStageContent"
                width: column.width
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                transformOrigin: Item.Top
                scale: height > 0 ? Math.min(1, stage.height / height) : 1

                Item {
                    id: hero
                    objectName: "welcomeHero"
                    width: heroColumn.width
                    height: heroColumn.height
                    anchors.horizontalCenter: parent.horizontalCenter

                    RoadLayer {
                        objectName: "welcomeRoad"
                        anchors.fill: parent
                        value: screen.roadValue
                    }
                    // A pinned clock (pictures in tests) stops the particles
                    // where a fixed seed puts them.
                    ParticleField {
                        running: !welcomeModel.clockPinned
                        seed: welcomeModel.clockPinned ? 7 : -1
                    }

                    Column {
                        id: heroColumn

                        Item { width: 1; height: 18 }
                        // _reveal: the glowing logo grows into place.
                        WalkerLogo {
                            id: logo
                            readonly property real p: screen.eased(150, 800)
                            objectName: "welcomeLogo"
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: 56
                            glow: true
                            opacity: p
                            scale: 0.85 + 0.15 * p
                            transform: Translate { y: 40 * (1 - logo.p) }
                        }
                        Item { width: 1; height: 8 }
                        // The title, one character at a time (_charIn).
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            Repeater {
                                model: ["P", "a", "t", "h", "w", "e", "n", "d"]
                                delegate: Text {
                                    id: letter
                                    required property string modelData
                                    required property int index
                                    readonly property real p: screen.eased(550 + 130 * index, 550)
                                    text: modelData
                                    color: WelcomePalette.cream
                                    font.family: WelcomePalette.serifFamily
                                    font.pixelSize: 38
                                    font.bold: true
                                    opacity: p
                                    transform: Translate { y: 18 * (1 - letter.p) }
                                }
                            }
                        }
                        Item { width: 1; height: 4 }
                        FadeIn {
                            anchors.horizontalCenter: parent.horizontalCenter
                            progress: screen.eased(1150, 800)
                            Text {
                                text: "创业者沙龙"
                                color: WelcomePalette.tan
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                                font.letterSpacing: 6.6
                            }
                        }
                        Item { width: 1; height: 14 }
                        FadeIn {
                            anchors.horizontalCenter: parent.horizontalCenter
                            progress: screen.eased(1350, 800)
                            rise: 10
                            GradientText {
                                objectName: "welcomeSlogan"
                                text: "艰难中\n勇敢前行"
                                fontFamily: WelcomePalette.serifFamily
                                pixelSize: 22
                                letterSpacing: 4.8
                                lineHeight: 1.3
                                startColor: WelcomePalette.lightGold
                                middleColor: WelcomePalette.gold
                                middleAt: 0.55
                                endColor: WelcomePalette.tan
                            }
                        }
                        Item { width: 1; height: 8 }
                        FadeIn {
                            anchors.horizontalCenter: parent.horizontalCenter
                            progress: screen.eased(1550, 800)
                            Text {
                                text: "这条路不好走，但我们一起走。"
                                color: WelcomePalette.umber
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                                font.letterSpacing: 1.7
                            }
                        }
                        Item { width: 1; height: 10 }
                        FadeIn {
                            anchors.horizontalCenter: parent.horizontalCenter
                            progress: screen.eased(1750, 800)
                            StatsRow { }
                        }
                        Item { width: 1; height: 14 }
                        FootprintTrail {
                            anchors.horizontalCenter: parent.horizontalCenter
                            t: screen.t
                            timing: welcomeModel
                        }
                        Item { width: 1; height: 4 }
                    }
                }

                Item { width: 1; height: 10 }

                FadeIn {
                    objectName: "welcomeNextCard"
                    width: column.width
                    progress: screen.eased(2000, 700)
                    rise: 26
                    NextCard {
                        x: 16
                        width: column.width - 32
                        days: welcomeModel.days
                        hours: welcomeModel.hours
                        minutes: welcomeModel.minutes
                        seconds: welcomeModel.seconds
                    }
                }

                Item { width: 1; height: 12 }
            }
        }

        // _EnterHint: breathes between 0.4 and 0.95 with the pulse.
        Text {
            id: hint
            objectName: "welcomeHint"
            anchors.bottom: tabBar.top
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: Theme.spacingS
            bottomPadding: 10
            text: "轻触任意处进入"
            color: WelcomePalette.cream
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.letterSpacing: 3.0
            opacity: 0.4 + 0.55 * screen.pulseValue
        }

        SalonTabBar {
            id: tabBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }

    // Shows its one child at opacity `progress`, shifted down by
    // rise × (1 − progress); sized to the child.
    component FadeIn: Item {
        id: fade
        property real progress: 0
        property real rise: 0
        default property alias content: holder.data
        implicitWidth: holder.childrenRect.width
        implicitHeight: holder.childrenRect.height
        opacity: progress
        Item {
            id: holder
            width: fade.width
            y: fade.rise * (1 - fade.progress)
        }
    }
}
