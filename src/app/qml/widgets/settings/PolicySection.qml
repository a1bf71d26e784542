pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// One section of the privacy policy: heading, body (trimmed), 20 after it.
Column {
    id: section
    required property string heading
    required property string body
    width: parent ? parent.width : implicitWidth
    spacing: Theme.spacingS
    bottomPadding: Theme.spacingXL

    Text {
        width: section.width
        text: section.heading
        color: Theme.policyHeading
        font.pixelSize: Theme.sizeTitleSmall
        font.bold: true
        font.family: Theme.fontFamily
        wrapMode: Text.Wrap
    }
    Text {
        width: section.width
        text: section.body.trim()
        color: Theme.policyBody
        font.pixelSize: Theme.sizeBody
        font.family: Theme.fontFamily
        lineHeight: 1.8
        wrapMode: Text.Wrap
    }
}
