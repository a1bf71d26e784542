pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// A round badge in the accent gold holding one white icon.
Rectangle {
    id: badge
    required property string icon
    property int iconSize: 20

    implicitWidth: 40
    implicitHeight: 40
    radius: width / 2
    color: Theme.primary
    MaterialIcon {
        objectName: "badgeIcon"
        anchors.centerIn: parent
        name: badge.icon
        size: badge.iconSize
        color: Theme.onColour
    }
}
