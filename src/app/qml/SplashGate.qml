import QtQuick
import Pathwend

// Shows the welcome screen once per start, then the main screen in its place.
Item {
    id: gate
    property bool welcomeStay: false

    SplashGateModel { id: model }
    Component.onCompleted: model.start()

    Loader {
        id: content
        objectName: "gateContent"
        anchors.fill: parent
        sourceComponent: model.welcome ? welcomeComponent : mainComponent
    }

    Component {
        id: welcomeComponent
        WelcomeScreen {
            displayDuration: model.displayDurationMs
            stay: gate.welcomeStay
            onDone: model.handOver()
        }
    }
    Component {
        id: mainComponent
        MainScreen { }
    }
}
