pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// Downloads, checks and hands over an update (performUpdate, once per
// dialog) and shows how far it got. While it runs there is no button and
// nothing closes it; at the end one button, "关闭" or "重试", closes it.
Dialog {
    id: dialog
    objectName: "updateProgressDialog"
    background.layer.enabled: false
    Shadow {
        parent: dialog.background
        anchors.fill: parent
        z: -1
        elevation: dialog.Material.elevation
    }

    required property updateInfo info
    // Tests keep the program running after a started installer.
    property alias quitOnSuccess: progress.quitOnSuccess

    UpdateProgressModel {
        id: progress
        services: Services
    }

    onOpened: progress.start(dialog.info)

    anchors.centerIn: Overlay.overlay
    width: Math.min(360, (Overlay.overlay ? Overlay.overlay.width : 360) - 48)
    modal: true
    focus: true
    closePolicy: progress.finished ? Popup.CloseOnEscape : Popup.NoAutoClose
    Material.background: Theme.card
    Material.accent: Theme.primary

    header: Label {
        objectName: "updateProgressTitle"
        textFormat: Text.PlainText
        leftPadding: Theme.spacingXXL
        rightPadding: Theme.spacingXXL
        topPadding: Theme.spacingXXL
        bottomPadding: Theme.spacingS
        text: progress.title
        color: Theme.textLarge
        font.family: Theme.fontFamily
        font.pixelSize: Theme.sizeTitleLarge
        font.bold: true
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacingL
        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 48
            implicitHeight: 48
            BusyIndicator {
                objectName: "updateSpinner"
                anchors.centerIn: parent
                width: 40
                height: 40
                running: !progress.finished
                visible: running
            }
            MaterialIcon {
                objectName: "updateResultIcon"
                anchors.centerIn: parent
                visible: progress.finished
                name: progress.succeeded ? "check_circle" : "error"
                size: 48
                color: progress.succeeded ? Theme.readGreen : Theme.errorRed
            }
        }
        ProgressBar {
            objectName: "updateProgressBar"
            Layout.fillWidth: true
            from: 0
            to: 1
            value: progress.progress
        }
        Label {
            objectName: "updateProgressMessage"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: progress.message
            color: Theme.textMedium
            font.family: Theme.fontFamily
            font.pixelSize: Theme.sizeBody
        }
        Label {
            objectName: "updateProgressNote"
            textFormat: Text.PlainText
            visible: text.length > 0
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: progress.note
            color: Theme.textSmall
            font.family: Theme.fontFamily
            font.pixelSize: Theme.sizeCaption
        }
    }

    footer: DialogButtonBox {
        visible: progress.finished
        alignment: Qt.AlignRight
        Material.background: Theme.card
        Button {
            objectName: "updateProgressButton"
            flat: true
            text: progress.buttonText
            font.family: Theme.fontFamily
            onClicked: dialog.close()
        }
    }
}
