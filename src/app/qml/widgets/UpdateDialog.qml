pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// The offer of a newer version after the main screen's scheduled check. A
// forced update can only be accepted: there is no "以后再说", and neither a
// tap outside nor the back action closes it.
Dialog {
    id: dialog
    objectName: "updateDialog"
    background.layer.enabled: false
    Shadow {
        parent: dialog.background
        anchors.fill: parent
        z: -1
        elevation: dialog.Material.elevation
    }

    // "立即更新": the dialog has closed; the main screen starts the update.
    signal updateRequested(updateInfo info)

    function openWith(info: updateInfo) {
        offer.info = info
        open()
    }

    UpdateOfferModel { id: offer }

    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (Overlay.overlay ? Overlay.overlay.width : 420) - 48)
    modal: true
    focus: true
    closePolicy: offer.dismissable ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.NoAutoClose
    Material.background: Theme.card
    Material.accent: Theme.primary

    header: Item {
        implicitHeight: titleRow.implicitHeight + 32
        RowLayout {
            id: titleRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: Theme.spacingXXL
            anchors.rightMargin: Theme.spacingXXL
            anchors.topMargin: Theme.spacingXXL
            spacing: 6
            EmojiIcon {
                visible: offer.force
                text: "⚠️"
                size: Theme.sizeTitleLarge
            }
            Label {
                objectName: "updateTitle"
                Layout.fillWidth: true
                text: offer.titleText
                // The version name is the server's: plain text, never markup.
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textLarge
                font.family: Theme.fontFamily
                font.pixelSize: Theme.sizeTitleLarge
                font.bold: true
            }
        }
    }

    // The one content child: the dialog takes its implicit size.
    ScrollView {
        implicitWidth: content.implicitWidth
        implicitHeight: Math.min(content.implicitHeight, 320)
        contentWidth: availableWidth
        clip: true
        ColumnLayout {
            id: content
            width: parent.width
            spacing: Theme.spacingS
            Label {
                objectName: "updateNotesHeading"
                visible: offer.hasNotes
                text: offer.notesHeading
                color: Theme.textLarge
                font.family: Theme.fontFamily
                font.pixelSize: Theme.sizeBody
                font.bold: true
            }
            Label {
                objectName: "updateBody"
                Layout.fillWidth: true
                text: offer.body
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                color: Theme.textMedium
                font.family: Theme.fontFamily
                font.pixelSize: Theme.sizeBody
                lineHeight: 1.3
            }
            Label {
                objectName: "updateForceNote"
                visible: offer.force
                Layout.topMargin: Theme.spacingXS
                text: offer.forceNote
                color: Theme.errorRed
                font.family: Theme.fontFamily
                font.pixelSize: Theme.sizeBody
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Material.background: Theme.card
        Button {
            objectName: "updateLaterButton"
            visible: !offer.force
            flat: true
            text: offer.laterText
            font.family: Theme.fontFamily
            onClicked: dialog.close()
        }
        Button {
            id: updateNowButton
            objectName: "updateNowButton"
            background.layer.enabled: false
            Shadow {
                parent: updateNowButton.background
                anchors.fill: parent
                z: -1
                elevation: updateNowButton.enabled ? updateNowButton.Material.elevation : 0
            }
            highlighted: true
            text: offer.updateText
            font.family: Theme.fontFamily
            Material.accent: Theme.button
            Material.foreground: Theme.buttonText
            onClicked: {
                dialog.close()
                dialog.updateRequested(offer.info)
            }
        }
    }
}
