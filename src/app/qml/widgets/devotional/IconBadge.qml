pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pathwend

// A round badge in the accent gold holding one white icon.
Rectangle {
    id: badge
    required property string icon
    property int iconSize: 20
    readonly property var theme: ApplicationWindow.window ? ApplicationWindow.window.theme : ({})

    implicitWidth: 40
    implicitHeight: 40
    radius: width / 2
    color: badge.theme.primary
    MaterialIcon {
        objectName: "badgeIcon"
        anchors.centerIn: parent
        name: badge.icon
        size: badge.iconSize
        color: badge.theme.buttonText
    }
}
