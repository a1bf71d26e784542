pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// The application root: owns the reader's light/dark choice (AppRootModel);
// the colours come from the Theme singleton, which follows that choice.
ApplicationWindow {
    id: window
    required property bool initialDarkMode
    property bool welcomeStay: false
    readonly property alias appRoot: rootState
    // The main screen's stack, once the welcome screen has handed over (read
    // only: the main screen owns it and Navigation drives it).
    readonly property StackView navigator: Navigation.stack as StackView

    title: "Pathwend"
    width: 1000
    height: 800
    minimumWidth: 420
    minimumHeight: 560
    visible: true

    AppRootModel {
        id: rootState
        services: Services
        initialDarkMode: window.initialDarkMode
    }

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    font.family: Theme.fontFamily

    color: Theme.background

    SplashGate {
        id: gate
        anchors.fill: parent
        welcomeStay: window.welcomeStay
    }
}
