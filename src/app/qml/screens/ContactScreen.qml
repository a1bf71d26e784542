pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pathwend

// "联系我们": the support e-mail (a build setting) and the public account.
// Plain labels: only the back arrow can be tapped.
Page {
    id: screen
    objectName: "ContactScreen"
    background: Rectangle { color: Theme.background }
    header: TitleBar {
        title: "联系我们"
        showBack: true
        onBackClicked: Navigation.back()
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        clip: true
        contentHeight: card.height + 32
        boundsBehavior: Flickable.StopAtBounds

        Card {
            id: card
            x: 16
            y: 16
            width: scroll.width - 32
            padding: Theme.spacingXL
            Column {
                width: parent.width
                spacing: 0
                component ContactLine: Column {
                    id: line
                    required property string icon
                    required property string label
                    required property string value
                    property string valueName
                    width: parent ? parent.width : implicitWidth
                    spacing: Theme.spacingS
                    RowLayout {
                        spacing: Theme.spacingM
                        MaterialIcon { name: line.icon; color: Theme.primary }
                        Text {
                            text: line.label
                            color: Theme.textLarge
                            font.pixelSize: Theme.sizeTitleSmall
                            font.bold: true
                            font.family: Theme.fontFamily
                        }
                    }
                    Text {
                        objectName: line.valueName
                        text: line.value
                        color: Theme.quietInk
                        font.pixelSize: Theme.sizeBody
                        font.family: Theme.fontFamily
                    }
                }
                ContactLine {
                    icon: "mail"
                    label: "电子邮件"
                    value: ContactInfo.supportEmail
                    valueName: "supportEmail"
                }
                Item { width: 1; height: 20 }
                ContactLine {
                    icon: "forum"
                    label: "微信公众号"
                    value: ContactInfo.publicAccount
                    valueName: "publicAccount"
                }
            }
        }
    }
}
