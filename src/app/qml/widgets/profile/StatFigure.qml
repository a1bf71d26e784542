pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// One headline figure of the profile card: the figure above its label.
Column {
    id: stat
    required property string figure
    required property string label
    spacing: Theme.spacingXS
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: stat.figure
        color: Theme.primary
        font.pixelSize: Theme.sizeBarTitle
        font.bold: true
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: stat.label
        color: Theme.textSmall
        font.pixelSize: Theme.sizeCaption
    }
}
