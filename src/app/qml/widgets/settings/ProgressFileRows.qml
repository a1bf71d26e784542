pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Pathwend

// "导出阅读记录" and "导入阅读记录": the reader's progress copied to a file
// of their choosing through the system's file dialogs, and merged back.
Card {
    id: rows
    objectName: "progressFileRows"
    // One message for the snack bar per export or import.
    signal message(string text)
    readonly property alias model: fileModel
    readonly property alias exportDialog: exportDialog
    readonly property alias importDialog: importDialog

    padding: 0

    ProgressFileModel {
        id: fileModel
        services: Services
        onMessage: text => rows.message(text)
    }

    Column {
        width: parent.width
        SettingsRow {
            objectName: "exportProgressRow"
            iconName: "file_upload"
            title: "导出阅读记录"
            subtitle: "读过的里、今日亮光的天数和祷告，存成一个文件"
            arrow: true
            Accessible.name: title
            onClicked: exportDialog.open()
        }
        RowDivider { }
        SettingsRow {
            objectName: "importProgressRow"
            iconName: "file_download"
            title: "导入阅读记录"
            subtitle: "从导出的文件合并回来，已有的记录不会被删除"
            arrow: true
            Accessible.name: title
            onClicked: importDialog.open()
        }
    }

    FileDialog {
        id: exportDialog
        objectName: "exportProgressDialog"
        title: "导出阅读记录"
        fileMode: FileDialog.SaveFile
        nameFilters: ["阅读记录 (*.json)"]
        defaultSuffix: "json"
        currentFile: fileModel.suggestedFile
        onAccepted: fileModel.exportTo(selectedFile)
    }
    FileDialog {
        id: importDialog
        objectName: "importProgressDialog"
        title: "导入阅读记录"
        fileMode: FileDialog.OpenFile
        nameFilters: ["阅读记录 (*.json)", "所有文件 (*)"]
        onAccepted: fileModel.importFrom(selectedFile)
    }
}
