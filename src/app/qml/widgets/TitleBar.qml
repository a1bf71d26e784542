import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Title bar in the theme's colours: white text and icons, no elevation.
ToolBar {
    id: bar
    property string title
    property string subtitle
    property bool showBack: false
    signal backClicked()
    readonly property var theme: ApplicationWindow.window ? ApplicationWindow.window.theme : ({})

    Material.elevation: 0
    Material.background: theme.appBar !== undefined ? theme.appBar : "#D4A574"
    Material.foreground: "white"
    height: subtitle.length > 0 ? 64 : 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack ? 4 : 16
        anchors.rightMargin: 16
        spacing: 8
        ToolButton {
            visible: bar.showBack
            objectName: "backButton"
            contentItem: MaterialIcon { name: "arrow_back"; color: "white" }
            onClicked: bar.backClicked()
        }
        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            Label {
                text: bar.title
                color: "white"
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                width: parent.width
            }
            Label {
                visible: bar.subtitle.length > 0
                text: bar.subtitle
                color: "#E6FFFFFF"
                font.pixelSize: 12
                elide: Text.ElideRight
                width: parent.width
            }
        }
    }
}
