pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

// Selectable text built by the core's styled-text builder: `styled` holds the
// escaped rich text of its runs (`html`), the style and, for a text that is
// one Hebrew or Greek run, its font family. Right-click offers copying.
TextEdit {
    id: root
    property styledTextData styled
    readonly property string plainText: root.styled.text
    // Made on the first right-click: a page has many texts and few menus.
    property Menu copyMenu: null

    objectName: "styledText"
    Accessible.role: Accessible.StaticText
    Accessible.name: root.plainText
    width: parent ? parent.width : implicitWidth
    readOnly: true
    selectByMouse: true
    persistentSelection: true
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.RichText
    selectionColor: Theme.selection
    selectedTextColor: color
    color: root.styled.style.color
    font.family: root.styled.fontFamily.length > 0 ? root.styled.fontFamily : Theme.fontFamily
    font.pixelSize: Math.round(root.styled.style.size * Services.settings.textScale)
    font.weight: root.styled.style.weight
    font.italic: root.styled.style.italic
    // Line height as a multiple of the font size (not of the font's own line
    // spacing, which is larger for CJK faces); 0 keeps the font's own.
    text: {
        const html = root.styled.html
        const lh = root.styled.style.lineHeight
        return lh > 0 ? "<div style=\"line-height:" + Math.round(lh * font.pixelSize) + "px\">" + html + "</div>" : html
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onClicked: {
            if (!root.copyMenu)
                root.copyMenu = menuComponent.createObject(root) as Menu
            root.copyMenu.popup()
        }
    }

    Component {
        id: menuComponent
        Menu {
            id: contextMenu
            objectName: "copyMenu"
            // The style's background, its shadow drawn without a layer.
            background: Rectangle {
                implicitWidth: 200
                implicitHeight: contextMenu.Material.menuItemHeight
                radius: 3
                color: contextMenu.Material.dialogColor
                Shadow {
                    anchors.fill: parent
                    z: -1
                    elevation: contextMenu.Material.elevation
                }
            }
            MenuItem {
                text: "复制"
                enabled: root.selectedText.length > 0
                onTriggered: root.copy()
            }
            MenuItem {
                text: "全选"
                onTriggered: root.selectAll()
            }
        }
    }
}
