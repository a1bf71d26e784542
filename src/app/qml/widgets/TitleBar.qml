pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// Title bar in the theme's colours: white text and icons, no elevation.
ToolBar {
    id: bar
    property string title
    property string subtitle
    property bool showBack: false
    // Buttons at the right end of the bar.
    default property alias actions: actionRow.data
    signal backClicked()

    Material.elevation: 0
    Material.background: Theme.appBar
    Material.foreground: Theme.appBarText
    height: subtitle.length > 0 ? 64 : 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack ? 4 : 16
        anchors.rightMargin: 16
        spacing: 8
        ToolButton {
            visible: bar.showBack
            objectName: "backButton"
            Accessible.name: "返回"
            contentItem: MaterialIcon { name: "arrow_back"; color: Theme.appBarText }
            onClicked: bar.backClicked()
        }
        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            Label {
                text: bar.title
                color: Theme.appBarText
                font.pixelSize: Theme.sizeBarTitle
                font.bold: true
                elide: Text.ElideRight
                width: parent.width
            }
            Label {
                visible: bar.subtitle.length > 0
                text: bar.subtitle
                color: Theme.onColourSubtitle
                font.pixelSize: Theme.sizeCaption
                elide: Text.ElideRight
                width: parent.width
            }
        }
        Row {
            id: actionRow
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
