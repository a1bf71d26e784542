pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// The form for a new prayer, a modal sheet at the bottom of the window whose
// fields stay above the on-screen keyboard.
Drawer {
    id: sheet
    objectName: "addPrayerSheet"
    // The model's message when the prayer could not be kept; empty otherwise.
    property string errorText
    signal submitted(string title, string content)

    edge: Qt.BottomEdge
    modal: true
    interactive: opened
    width: parent ? parent.width : 0
    // Padding 20 above the form and below its button, plus the keyboard.
    height: Math.min(form.implicitHeight + 20 + 20 + KeyboardInset.height,
                     parent ? parent.height : form.implicitHeight)
    onAboutToShow: {
        titleField.text = ""
        detailField.text = ""
    }

    background: Rectangle {
        color: Theme.card
        radius: Theme.radiusXL
        Rectangle { // square lower corners
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
    }

    ColumnLayout {
        id: form
        x: 20
        y: 20
        width: sheet.width - 40
        spacing: 0
        Label {
            text: "添加祷告"
            font.pixelSize: Theme.sizeTitleLarge
            font.bold: true
            color: Theme.textLarge
        }
        TextField {
            id: titleField
            objectName: "prayerTitleField"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingL
            placeholderText: "祷告事项"
            inputMethodHints: Qt.ImhNone
            leftPadding: Theme.spacingM
            rightPadding: Theme.spacingM
            background: Rectangle {
                implicitHeight: 48
                radius: Theme.radiusL
                color: "transparent"
                border.width: titleField.activeFocus ? 2 : 1
                border.color: titleField.activeFocus ? Theme.primary : Theme.textSmall
            }
        }
        ScrollView {
            id: detailBox
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingM
            Layout.preferredHeight: 3 * detailField.font.pixelSize * 1.5 + detailField.topPadding + detailField.bottomPadding
            background: Rectangle {
                radius: Theme.radiusL
                color: "transparent"
                border.width: detailField.activeFocus ? 2 : 1
                border.color: detailField.activeFocus ? Theme.primary : Theme.textSmall
            }
            TextArea {
                id: detailField
                objectName: "prayerDetailField"
                placeholderText: "详细说明"
                wrapMode: TextEdit.Wrap
                inputMethodHints: Qt.ImhMultiLine
                leftPadding: Theme.spacingM
                rightPadding: Theme.spacingM
                background: null
            }
        }
        Label {
            objectName: "sheetError"
            visible: sheet.errorText.length > 0
            Layout.topMargin: Theme.spacingS
            text: sheet.errorText
            color: Theme.errorRed
        }
        Button {
            id: submitButton
            objectName: "submitPrayerButton"
            background.layer.enabled: false
            Shadow {
                parent: submitButton.background
                anchors.fill: parent
                z: -1
                elevation: submitButton.enabled ? submitButton.Material.elevation : 0
            }
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingL
            highlighted: true
            text: "提交祷告"
            onClicked: sheet.submitted(titleField.text, detailField.text)
        }
    }
}
