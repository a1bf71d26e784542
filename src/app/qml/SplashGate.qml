pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// Shows the welcome screen once per start, then the main screen in its place.
// (A Repeater of one makes the welcome screen: a Loader of an inline
// component cannot create a bound component in Qt 6.4.)
//
// The main screen's file names every screen of the app, so loading it is
// most of the app's QML. Nothing here names its type (which would load it
// before the first frame). Once the welcome entrance has played, the main
// screen is made in the background, a piece per frame, hidden beneath the
// welcome screen, so that the hand-over only has to show it; a hand-over
// before it is complete finishes it at once. The main screen starts its own
// work (update check, session refresh, --open) when it is first shown.
Item {
    id: gate
    property bool welcomeStay: false
    // The main screen once it is shown, else null.
    readonly property Item mainScreen: model.welcome ? null : mainSlot.item as Item

    SplashGateModel {
        id: model
        // At the hand-over, whatever is left of making the main screen is
        // done at once.
        onWelcomeChanged: mainSlot.asynchronous = false
    }
    Component.onCompleted: model.start()

    Loader {
        id: mainSlot
        objectName: "mainSlot"
        anchors.fill: parent
        asynchronous: true
        visible: !model.welcome
        active: false
        source: Qt.resolvedUrl("MainScreen.qml")
    }
    Timer {
        interval: model.preloadAfterMs
        running: model.welcome && !mainSlot.active
        onTriggered: mainSlot.active = true
    }
    Binding {
        mainSlot.active: true
        when: !model.welcome
    }

    Repeater {
        model: model.welcome ? 1 : 0
        delegate: WelcomeScreen {
            anchors.fill: parent
            displayDuration: model.displayDurationMs
            stay: gate.welcomeStay
            onDone: model.handOver()
        }
    }
}
