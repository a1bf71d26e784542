pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// "设置": theme, server address, update schedule and check, cache, the
// policy, contact and account screens, and log-out. The rules live in
// SettingsScreenModel; this file lays them out.
Page {
    id: screen
    objectName: "SettingsScreen"
    readonly property alias model: settingsModel
    readonly property alias snackBar: snack
    readonly property alias addressDialog: addressDialog
    readonly property alias updateSettingsDialog: updateSettingsDialog
    readonly property alias offerDialog: offerDialog
    readonly property alias logOutDialog: logOutDialog

    SettingsScreenModel {
        id: settingsModel
        services: Services
        // Messages only while this screen is the one shown.
        displayed: screen.StackView.view ? screen.StackView.status === StackView.Active : screen.visible
        onMessage: text => snack.show(text)
    }
    Component.onCompleted: settingsModel.start()

    background: Rectangle { color: Theme.background }
    header: TitleBar {
        title: "设置"
        showBack: true
        onBackClicked: Navigation.back()
    }

    Flickable {
        id: scroll
        objectName: "settingsScroll"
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

            Card {
                width: parent.width
                padding: 0
                SettingsRow {
                    objectName: "darkModeRow"
                    width: parent.width
                    iconName: "dark_mode"
                    title: "深色模式"
                    subtitle: "适合夜间阅读，保护眼睛"
                    // As the switch does: a plain toggle() would move the
                    // switch without telling the model or the theme.
                    onClicked: settingsModel._toggleDarkMode(!settingsModel.darkMode)
                    SettingsSwitch {
                        id: darkSwitch
                        objectName: "darkModeSwitch"
                        checked: settingsModel.darkMode
                        onToggled: settingsModel._toggleDarkMode(checked)
                    }
                }
            }

            Card {
                width: parent.width
                padding: 0
                Column {
                    width: parent.width
                    SettingsRow {
                        objectName: "serverRow"
                        iconName: "cloud"
                        title: "服务器地址"
                        subtitle: "点击配置后端地址"
                        arrow: true
                        onClicked: addressDialog.openEditor()
                    }
                    RowDivider { }
                    SettingsRow {
                        objectName: "updateRow"
                        iconName: "system_update"
                        title: "自动更新"
                        subtitle: settingsModel.updateRowSubtitle
                        arrow: !settingsModel.updatedByPackageManager
                        onClicked: {
                            if (!settingsModel.updatedByPackageManager)
                                settingsModel._showUpdateSettings()
                        }
                    }
                    RowDivider { visible: !settingsModel.updatedByPackageManager }
                    SettingsRow {
                        objectName: "checkRow"
                        visible: !settingsModel.updatedByPackageManager
                        iconName: "refresh"
                        title: "检查更新"
                        subtitle: "手动检查是否有新版本"
                        onClicked: settingsModel._manualCheckUpdate()
                    }
                    RowDivider { }
                    SettingsRow {
                        objectName: "cacheRow"
                        iconName: "cleaning_services"
                        title: "清除缓存"
                        trailingText: "点击清除"
                        onClicked: settingsModel.clearCache()
                    }
                }
            }

            ProgressFileRows {
                objectName: "progressFileRows"
                width: parent.width
                onMessage: text => snack.show(text)
            }

            // Linking another installation; offline it says why it cannot be used.
            Card {
                width: parent.width
                padding: 0
                PairingModel {
                    id: pairingState
                    services: Services
                    Component.onCompleted: checkServer()
                }
                SettingsRow {
                    objectName: "pairRow"
                    width: parent.width
                    iconName: "devices"
                    title: "关联其他设备"
                    subtitle: pairingState.rowSubtitle
                    arrow: pairingState.available
                    enabled: pairingState.available
                    onClicked: Navigation.open("pair-device")
                }
            }

            Card {
                width: parent.width
                padding: 0
                Column {
                    width: parent.width
                    SettingsRow {
                        objectName: "privacyRow"
                        iconName: "privacy_tip"
                        title: "隐私政策"
                        arrow: true
                        onClicked: Navigation.open("privacy")
                    }
                    RowDivider { }
                    SettingsRow {
                        objectName: "contactRow"
                        iconName: "mail"
                        title: "联系我们"
                        arrow: true
                        onClicked: Navigation.open("contact")
                    }
                    RowDivider { }
                    SettingsRow {
                        objectName: "accountDeleteRow"
                        iconName: "person_remove"
                        title: "注销账号"
                        tint: Theme.danger
                        iconTint: Theme.danger
                        arrow: true
                        onClicked: Navigation.open("account-delete")
                    }
                }
            }

            DangerButton {
                objectName: "logOutButton"
                width: parent.width
                text: "退出登录"
                onClicked: settingsModel.requestLogOut()
            }
        }
    }

    Toast {
        id: snack
        objectName: "snackBar"
        durationMs: settingsModel.messageDurationMs
    }

    // ---- the server-address editor ----
    Dialog {
        id: addressDialog
        objectName: "addressDialog"
        background.layer.enabled: false
        Shadow {
            parent: addressDialog.background
            anchors.fill: parent
            z: -1
            elevation: addressDialog.Material.elevation
        }
        function openEditor() {
            addressField.text = settingsModel.serverAddressForEditor()
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(screen.width - 48, 440)
        modal: true
        title: "服务器地址"
        // Tapping outside and Esc count as "取消".
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        ColumnLayout {
            width: parent.width
            Label {
                text: "后端 API 地址"
                color: Theme.textMedium
                font.pixelSize: Theme.sizeCaption
            }
            TextField {
                id: addressField
                objectName: "addressField"
                Layout.fillWidth: true
                placeholderText: "https://api.example.com"
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                selectByMouse: true
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "addressCancel"
                text: "取消"
                flat: true
                onClicked: addressDialog.reject()
            }
            Button {
                objectName: "addressSave"
                text: "保存"
                flat: true
                onClicked: addressDialog.accept()
            }
        }
        onAccepted: settingsModel.saveServerAddress(addressField.text)
    }

    // ---- update settings, on the model's own copies ----
    Dialog {
        id: updateSettingsDialog
        objectName: "updateSettingsDialog"
        background.layer.enabled: false
        Shadow {
            parent: updateSettingsDialog.background
            anchors.fill: parent
            z: -1
            elevation: updateSettingsDialog.Material.elevation
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(screen.width - 48, 420)
        modal: true
        title: "自动更新设置"
        visible: settingsModel.updateSettingsVisible
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        // Buttons call the model; the dialog follows its visibility. A tap
        // outside closes it like "取消".
        onClosed: settingsModel.cancelUpdateSettings()
        ColumnLayout {
            width: parent.width
            spacing: 0
            Label {
                text: "检查频率"
                font.bold: true
                font.pixelSize: Theme.sizeBody
            }
            Repeater {
                model: settingsModel.frequencyChoices
                delegate: RadioButton {
                    required property frequencyChoice modelData
                    required property int index
                    objectName: "frequency_" + modelData.value
                    text: modelData.label
                    checked: settingsModel.draftFrequency === modelData.value
                    onClicked: settingsModel.draftFrequency = modelData.value
                    topPadding: Theme.spacingXS
                    bottomPadding: Theme.spacingXS
                    font.pixelSize: Theme.sizeBody
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingS
                Layout.bottomMargin: Theme.spacingS
                height: 1
                color: Theme.divider
            }
            SettingsSwitch {
                objectName: "onlyWifiSwitch"
                Layout.fillWidth: true
                text: "仅在 WiFi 下自动下载"
                checked: settingsModel.draftOnlyWifi
                onToggled: settingsModel.draftOnlyWifi = checked
                font.pixelSize: Theme.sizeBody
            }
            SettingsSwitch {
                objectName: "autoInstallSwitch"
                Layout.fillWidth: true
                text: "自动安装更新"
                checked: settingsModel.draftAutoInstall
                onToggled: settingsModel.draftAutoInstall = checked
                font.pixelSize: Theme.sizeBody
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "updateSettingsCancel"
                text: "取消"
                flat: true
                onClicked: settingsModel.cancelUpdateSettings()
            }
            Button {
                objectName: "updateSettingsSave"
                text: "保存"
                flat: true
                onClicked: settingsModel.saveUpdateSettings()
            }
        }
    }

    // ---- the offer of the manual check ----
    Dialog {
        id: offerDialog
        objectName: "offerDialog"
        background.layer.enabled: false
        Shadow {
            parent: offerDialog.background
            anchors.fill: parent
            z: -1
            elevation: offerDialog.Material.elevation
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(screen.width - 48, 440)
        modal: true
        visible: settingsModel.offerVisible
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: settingsModel.dismissOffer()
        // The version name and the notes are the server's: shown as plain
        // text, so markup in them is never laid out or fetched.
        header: Label {
            objectName: "offerTitle"
            text: settingsModel.offerTitle
            textFormat: Text.PlainText
            elide: Label.ElideRight
            padding: Theme.spacingXXL
            bottomPadding: 0
            font.bold: true
            font.pixelSize: 16
        }
        Label {
            objectName: "offerText"
            width: parent.width
            text: settingsModel.offerText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.sizeBody
        }
        footer: DialogButtonBox {
            Button {
                objectName: "offerLater"
                text: "以后再说"
                flat: true
                onClicked: settingsModel.dismissOffer()
            }
            Button {
                objectName: "offerUpdate"
                text: "立即更新"
                flat: true
                onClicked: settingsModel.acceptOffer()
            }
        }
    }

    // ---- log-out asks first ----
    Dialog {
        id: logOutDialog
        objectName: "logOutDialog"
        background.layer.enabled: false
        Shadow {
            parent: logOutDialog.background
            anchors.fill: parent
            z: -1
            elevation: logOutDialog.Material.elevation
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(screen.width - 48, 420)
        modal: true
        title: settingsModel.logOutConfirmTitle
        visible: settingsModel.logOutConfirmVisible
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: settingsModel.cancelLogOut()
        Label {
            objectName: "logOutText"
            width: parent.width
            text: settingsModel.logOutConfirmText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.sizeBody
        }
        footer: DialogButtonBox {
            Button {
                objectName: "logOutCancel"
                text: "取消"
                flat: true
                onClicked: settingsModel.cancelLogOut()
            }
            Button {
                objectName: "logOutConfirm"
                text: "退出登录"
                flat: true
                Material.foreground: Theme.danger
                onClicked: settingsModel.confirmLogOut()
            }
        }
    }
}
