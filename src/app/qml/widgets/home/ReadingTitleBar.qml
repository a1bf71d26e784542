pragma ComponentBehavior: Bound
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

    Material.elevation: 0
    Material.background: Theme.appBar
    Material.foreground: Theme.appBarText
    height: showSubtitle ? 64 : 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 16
        spacing: 8
        ToolButton {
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
                color: Theme.alpha(Theme.appBarText, 0.7)
                font.pixelSize: Theme.sizeCaption
                elide: Text.ElideRight
                width: parent.width
            }
        }
    }
}
