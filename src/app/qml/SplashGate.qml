pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// Shows the welcome screen once per start, then the main screen in its place.
// (A Repeater of one makes the welcome screen: a Loader of an inline
// component cannot create a bound component in Qt 6.4.)
//
// The main screen's file names every screen of the app, so loading it is
// most of the app's QML. Nothing here names its type (which would load it
// before the first frame): it is loaded from its file in the background once
// the welcome entrance has played, and made at the hand-over.
Item {
    id: gate
    property bool welcomeStay: false
    // The main screen once it is shown, else null.
    readonly property Item mainScreen: mainSlot.item as Item

    SplashGateModel {
        id: model
        services: Services
    }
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

    property Component preloaded: null
    Timer {
        interval: model.preloadAfterMs
        running: model.welcome && gate.preloaded === null
        onTriggered: gate.preloaded = Qt.createComponent(mainSlot.mainFile, Component.Asynchronous)
    }
    Loader {
        id: mainSlot
        readonly property url mainFile: Qt.resolvedUrl("MainScreen.qml")
        anchors.fill: parent
        active: !model.welcome
        source: mainFile
    }
}
