pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// Shows the welcome screen once per start, then the main screen in its place.
// (A Repeater of one makes each: a Loader of an inline component cannot
// create a bound component in Qt 6.4.)
Item {
    id: gate
    property bool welcomeStay: false
    // The main screen once it is shown, else null.
    readonly property MainScreen mainScreen: mainSlot.count > 0 ? mainSlot.itemAt(0) as MainScreen : null

    SplashGateModel { id: model }
    Component.onCompleted: model.start()

    Repeater {
        model: model.welcome ? 1 : 0
        delegate: WelcomeScreen {
            anchors.fill: parent
            displayDuration: model.displayDurationMs
            stay: gate.welcomeStay
            onDone: model.handOver()
        }
    }
    Repeater {
        id: mainSlot
        model: model.welcome ? 0 : 1
        delegate: MainScreen {
            anchors.fill: parent
        }
    }
}
