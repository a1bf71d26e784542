import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// The application root: owns the two themes and the reader's light/dark choice.
ApplicationWindow {
    id: window
    required property bool initialDarkMode
    property bool welcomeStay: false
    readonly property alias appRoot: rootState
    readonly property var theme: rootState.theme
    // The StackView that screens are pushed on (set by the main screen):
    // navigator.push(component, properties), navigator.pop().
    property StackView navigator: null

    title: "Pathwend"
    width: 1000
    height: 800
    minimumWidth: 420
    minimumHeight: 560
    visible: true

    AppRootModel {
        id: rootState
        initialDarkMode: window.initialDarkMode
    }

    Material.theme: theme.dark ? Material.Dark : Material.Light
    Material.primary: theme.primary
    Material.accent: theme.primary
    Material.background: theme.background
    font.family: theme.fontFamily

    color: theme.background
    Behavior on color { ColorAnimation { duration: rootState.themeAnimationMs } }

    SplashGate {
        anchors.fill: parent
        welcomeStay: window.welcomeStay
    }
}
