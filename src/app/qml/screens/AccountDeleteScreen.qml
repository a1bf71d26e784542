pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// "注销账号": what deletion means, a confirmation box that gates the red
// button, then the dialog "账号已注销". The steps are AccountDeleteModel's.
Page {
    id: screen
    objectName: "AccountDeleteScreen"
    readonly property alias model: deleteModel
    readonly property alias doneDialog: doneDialog

    AccountDeleteModel {
        id: deleteModel
        services: Services
        onLeaveToFirstScreen: Navigation.backToFirst()
    }

    background: Rectangle { color: Theme.background }
    header: TitleBar {
        title: "注销账号"
        showBack: true
        onBackClicked: Navigation.back()
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        clip: true
        contentHeight: column.height + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: column
            x: 24
            y: 24
            width: scroll.width - 48
            spacing: Theme.spacingL

            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "warning"
                size: 56
                color: Theme.danger
            }
            Column {
                width: parent.width
                spacing: 6
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "注销账号"
                    color: Theme.textLarge
                    font.pixelSize: 22
                    font.bold: true
                    font.family: Theme.fontFamily
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "此操作不可逆，请谨慎操作"
                    color: Theme.danger
                    font.pixelSize: Theme.sizeSmall
                    font.family: Theme.fontFamily
                }
            }

            Card {
                width: parent.width
                cardColor: Theme.dangerFill
                padding: Theme.spacingL
                Column {
                    width: parent.width
                    spacing: Theme.spacingS
                    Row {
                        spacing: Theme.spacingXS
                        // The emoji in its own face: another font has the bare sign.
                        Text {
                            text: "⚠️"
                            font.family: "Noto Color Emoji"
                            font.pixelSize: Theme.sizeBodyLarge
                        }
                        Text {
                            text: "注销后将发生："
                            color: Theme.danger
                            font.bold: true
                            font.pixelSize: Theme.sizeBodyLarge
                            font.family: Theme.fontFamily
                        }
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: "• 您的账号将无法登录\n• 阅读进度将无法恢复\n• 所有笔记和收藏将被删除\n• 我们将依据法规保留您的账号注销记录（用于合规目的）"
                        color: Theme.textLarge
                        font.pixelSize: Theme.sizeBody
                        font.family: Theme.fontFamily
                        lineHeight: 1.6
                    }
                }
            }

            Card {
                width: parent.width
                padding: Theme.spacingL
                Column {
                    width: parent.width
                    spacing: Theme.spacingS
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.StyledText
                        text: "<span style=\"font-family:'Noto Color Emoji'\">💡</span> 如遇以下情况，建议先联系我们："
                        color: Theme.textLarge
                        font.bold: true
                        font.pixelSize: Theme.sizeBodyLarge
                        font.family: Theme.fontFamily
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: "• 想更换账号 → 无需注销，联系Corvane合并\n• 只是想休息 → 可以不注销，直接暂停使用"
                        color: Theme.textMedium
                        font.pixelSize: Theme.sizeSmall
                        font.family: Theme.fontFamily
                        lineHeight: 1.7
                    }
                }
            }

            CheckBox {
                objectName: "confirmBox"
                width: parent.width
                leftPadding: 0
                text: "我已知晓上述影响，确认注销"
                font.pixelSize: Theme.sizeBody
                checked: deleteModel.confirmed
                onToggled: deleteModel.confirmed = checked
            }

            DangerButton {
                objectName: "deleteButton"
                width: parent.width
                text: "确认注销账号"
                enabled: deleteModel.canDelete
                busy: deleteModel.deleting
                onClicked: deleteModel._doDelete()
            }

            Button {
                objectName: "cancelButton"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                text: "取消，返回 App"
                font.capitalization: Font.MixedCase
                onClicked: Navigation.back()
            }
        }
    }

    // Cannot be dismissed: only "好的" leaves, to the first screen.
    Dialog {
        id: doneDialog
        objectName: "doneDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(screen.width - 48, 400)
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: deleteModel.dialogVisible
        background: Rectangle {
            color: Theme.card
            radius: Theme.radiusXL
        }
        Column {
            width: parent.width
            spacing: Theme.spacingM
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: deleteModel.dialogTitle
                color: Theme.textLarge
                font.pixelSize: Theme.sizeTitleLarge
                font.bold: true
                font.family: Theme.fontFamily
            }
            Text {
                objectName: "doneText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: deleteModel.dialogText
                color: Theme.textMedium
                font.pixelSize: Theme.sizeBody
                font.family: Theme.fontFamily
                lineHeight: 1.6
            }
        }
        footer: DialogButtonBox {
            alignment: Qt.AlignHCenter
            // The rounded card shows through: no band of another colour.
            background: Item { }
            Button {
                objectName: "okButton"
                text: "好的"
                flat: true
                onClicked: deleteModel.acknowledge()
            }
        }
    }
}
