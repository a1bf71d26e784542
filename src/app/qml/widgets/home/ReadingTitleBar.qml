import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// The title bar of the preface and conclusion screens: back arrow, bold
// title and, when there is one, a small subtitle in white at 70 %.
ToolBar {
    id: bar
    property string title
    property string subtitle
    property bool showSubtitle: false
    signal backClicked()
    readonly property var theme: ApplicationWindow.window ? ApplicationWindow.window.theme : ({})

    Material.elevation: 0
    Material.background: theme.appBar !== undefined ? theme.appBar : "#D4A574"
    Material.foreground: "white"
    height: showSubtitle ? 64 : 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 16
        spacing: 8
        ToolButton {
            objectName: "backButton"
            contentItem: MaterialIcon { name: "arrow_back"; color: "white" }
            onClicked: bar.backClicked()
        }
        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            Label {
                objectName: "titleText"
                text: bar.title
                color: "white"
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                width: parent.width
            }
            Label {
                objectName: "subtitleText"
                visible: bar.showSubtitle
                text: bar.subtitle
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 12
                elide: Text.ElideRight
                width: parent.width
            }
        }
    }
}
