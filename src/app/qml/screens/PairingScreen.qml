pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// "关联其他设备": a code for the other installation, the field for a code from
// it, the outcome, and this installation's device id. The rules are
// PairingModel's.
Page {
    id: screen
    objectName: "PairingScreen"
    readonly property alias model: pairing

    PairingModel {
        id: pairing
        services: Services
    }
    Component.onCompleted: pairing.start()

    background: Rectangle { color: Theme.background }
    header: TitleBar {
        title: "关联其他设备"
        showBack: true
        onBackClicked: Navigation.back()
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        clip: true
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: column
            x: 16
            y: 16
            width: scroll.width - 32
            spacing: Theme.spacingL

            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: "在两台设备上使用同一份阅读记录：在一台设备上获取关联码，在另一台设备上输入。"
                color: Theme.textMedium
                font.pixelSize: Theme.sizeBody
                font.family: Theme.fontFamily
                lineHeight: 1.5
            }

            Card {
                width: parent.width
                padding: Theme.spacingL
                Column {
                    width: parent.width
                    spacing: 10
                    Text {
                        text: "本机的关联码"
                        color: Theme.textLarge
                        font.pixelSize: Theme.sizeTitleSmall
                        font.bold: true
                        font.family: Theme.fontFamily
                    }
                    Text {
                        objectName: "codeText"
                        visible: pairing.code.length > 0
                        text: pairing.code
                        textFormat: Text.PlainText
                        color: Theme.primary
                        font.pixelSize: 28
                        font.bold: true
                        font.letterSpacing: 2
                        font.family: "monospace"
                    }
                    Text {
                        objectName: "codeValidity"
                        visible: pairing.codeValidity.length > 0
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: pairing.codeValidity
                        color: Theme.textSmall
                        font.pixelSize: Theme.sizeSmall
                        font.family: Theme.fontFamily
                    }
                    Button {
                        id: codeButton
                        objectName: "codeButton"
                        // The style's layered shadow draws nothing on the software scene graph.
                        background.layer.enabled: false
                        Shadow {
                            parent: codeButton.background
                            anchors.fill: parent
                            z: -1
                            elevation: codeButton.enabled ? codeButton.Material.elevation : 0
                        }
                        text: pairing.code.length > 0 ? "重新获取关联码" : "获取关联码"
                        enabled: pairing.available && !pairing.busy
                        font.capitalization: Font.MixedCase
                        onClicked: pairing.requestCode()
                    }
                }
            }

            Card {
                width: parent.width
                padding: Theme.spacingL
                Column {
                    width: parent.width
                    spacing: 10
                    Text {
                        text: "输入另一台设备的关联码"
                        color: Theme.textLarge
                        font.pixelSize: Theme.sizeTitleSmall
                        font.bold: true
                        font.family: Theme.fontFamily
                    }
                    RowLayout {
                        width: parent.width
                        spacing: Theme.spacingS
                        TextField {
                            id: codeField
                            objectName: "codeField"
                            Layout.fillWidth: true
                            placeholderText: "例如 ABCDE-FGHJK"
                            maximumLength: 32
                            selectByMouse: true
                            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhPreferUppercase
                            enabled: pairing.available
                            onAccepted: linkButton.clicked()
                        }
                        Button {
                            id: linkButton
                            objectName: "linkButton"
                            background.layer.enabled: false
                            Shadow {
                                parent: linkButton.background
                                anchors.fill: parent
                                z: -1
                                elevation: linkButton.enabled ? linkButton.Material.elevation : 0
                            }
                            text: "关联"
                            enabled: pairing.available && !pairing.busy && codeField.text.trim().length > 0
                            onClicked: pairing.link(codeField.text)
                        }
                    }
                }
            }

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: pairing.busy
                visible: running
            }

            Text {
                objectName: "messageText"
                visible: pairing.message.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                text: pairing.message
                textFormat: Text.PlainText
                color: pairing.messageIsError ? Theme.danger : Theme.readInk
                font.pixelSize: Theme.sizeBody
                font.family: Theme.fontFamily
            }

            Card {
                width: parent.width
                padding: Theme.spacingL
                Column {
                    width: parent.width
                    spacing: 6
                    Text {
                        text: "本机设备标识"
                        color: Theme.textLarge
                        font.pixelSize: Theme.sizeBody
                        font.bold: true
                        font.family: Theme.fontFamily
                    }
                    // Selectable, so it can be copied for the operator.
                    TextEdit {
                        objectName: "deviceIdText"
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.WrapAnywhere
                        text: pairing.deviceId
                        color: Theme.textMedium
                        font.pixelSize: Theme.sizeSmall
                        font.family: "monospace"
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: "也可以把两台设备的标识发给服务器管理员，由管理员关联。"
                        color: Theme.textSmall
                        font.pixelSize: Theme.sizeCaption
                        font.family: Theme.fontFamily
                    }
                }
            }
        }
    }
}
