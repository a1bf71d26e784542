pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pathwend

// The title bar of every screen, in the theme's colours: white text and
// icons, no elevation; a back arrow when `showBack`, a small subtitle under
// the bold title when there is one.
ToolBar {
    id: bar
    property string title
    property string subtitle
    property bool showSubtitle: subtitle.length > 0
    property color subtitleColor: Theme.onColourSubtitle
    property bool showBack: false
    // Buttons at the right end of the bar.
    default property alias actions: actionRow.data
    signal backClicked()

    Material.elevation: 0
    Material.background: Theme.appBar
    Material.foreground: Theme.appBarText
    height: showSubtitle ? 64 : 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack ? 4 : 16
        anchors.rightMargin: Theme.spacingL
        spacing: Theme.spacingS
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
                objectName: "titleText"
                text: bar.title
                color: Theme.appBarText
                font.pixelSize: Theme.sizeBarTitle
                font.bold: true
                elide: Text.ElideRight
                width: parent.width
            }
            Label {
                objectName: "subtitleText"
                visible: bar.showSubtitle
                text: bar.subtitle
                color: bar.subtitleColor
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
