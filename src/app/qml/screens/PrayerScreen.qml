pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// "我的祷告": the status pills, one card per prayer still prayed for, and a
// sheet to add a prayer.
Page {
    id: screen
    objectName: "PrayerScreen"
    readonly property alias model: prayerModel
    readonly property alias sheet: addSheet

    function showAddPrayerDialog() {
        prayerModel.clearError()
        addSheet.open()
    }

    PrayerScreenModel {
        id: prayerModel
        services: Services
        onCloseSheet: addSheet.close()
    }
    Component.onCompleted: prayerModel.start()

    background: Rectangle { color: Theme.background }
    header: TitleBar {
        title: "我的祷告"
        showBack: true
        onBackClicked: Navigation.back()
    }

    Flickable {
        id: scroll
        objectName: "prayerList"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32 + 72
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 16
            y: 16
            width: scroll.width - 32
            spacing: Theme.spacingM
            Row {
                objectName: "pills"
                spacing: Theme.spacingM
                bottomPadding: 16 - column.spacing
                Repeater {
                    model: prayerModel.pills
                    delegate: StatusPill { }
                }
            }
            Repeater {
                model: prayerModel.prayers
                delegate: PrayerCard {
                    required property int index
                    objectName: "prayerCard" + index
                    width: column.width
                }
            }
        }
    }

    RoundButton {
        id: addButton
        objectName: "addPrayerButton"
        background.layer.enabled: false
        Shadow {
            parent: addButton.background
            anchors.fill: parent
            z: -1
            elevation: addButton.enabled ? addButton.Material.elevation : 0
        }
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingL
        width: 56
        height: 56
        highlighted: true
        Material.accent: Theme.primary
        contentItem: MaterialIcon { name: "add"; color: Theme.onColour }
        onClicked: screen.showAddPrayerDialog()
    }

    AddPrayerSheet {
        id: addSheet
        parent: Overlay.overlay
        errorText: prayerModel.errorText
        onSubmitted: (title, content) => prayerModel.submit(title, content)
        onClosed: prayerModel.clearError()
    }
}
