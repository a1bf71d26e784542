pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// One headline figure of the profile card: the figure above its label.
Column {
    id: stat
    required property string figure
    required property string label
    readonly property var theme: ApplicationWindow.window ? ApplicationWindow.window.theme : ({})
    spacing: 4
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: stat.figure
        color: stat.theme.primary
        font.pixelSize: 20
        font.bold: true
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: stat.label
        color: stat.theme.textSmall
        font.pixelSize: 12
    }
}
