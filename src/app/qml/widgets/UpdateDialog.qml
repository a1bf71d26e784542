pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// Offers a newer version of the program.
Dialog {
    id: dialog
    objectName: "updateDialog"
    property var info: ({})
    function openWith(i) { info = i; open() }

    anchors.centerIn: parent
    modal: true
    title: "发现新版本"
    standardButtons: Dialog.Close
    Label {
        text: (dialog.info.versionName || "") + "\n" + (dialog.info.notes || "")
        wrapMode: Text.Wrap
    }
}
