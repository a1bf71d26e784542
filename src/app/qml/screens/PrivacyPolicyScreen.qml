pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pathwend

// "隐私政策": the fixed policy text in eleven sections. It describes what
// this program really stores and sends; keep it in step with the code.
Page {
    id: screen
    objectName: "PrivacyPolicyScreen"
    background: Rectangle { color: Theme.background }
    header: TitleBar {
        title: "隐私政策"
        showBack: true
        onBackClicked: Navigation.back()
    }

    Flickable {
        id: scroll
        objectName: "policyScroll"
        anchors.fill: parent
        contentWidth: width
        clip: true
        contentHeight: column.height + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: column
            x: 20
            y: 20
            width: scroll.width - 40
            spacing: 0

            Text {
                width: parent.width
                text: "隐私政策"
                color: Theme.policyHeading
                font.pixelSize: 22
                font.bold: true
                font.family: Theme.fontFamily
            }
            Item { width: 1; height: 8 }
            Text {
                width: parent.width
                text: "最后更新：2026年9月16日 · 生效版本 V2"
                color: Theme.inkMuted
                font.pixelSize: Theme.sizeCaption
                font.family: Theme.fontFamily
            }
            Item { width: 1; height: 20 }

            Repeater {
                objectName: "policySections"
                model: [
                    { heading: "一、我们收集的信息", body: `
本应用没有用户名和密码，也不收集姓名、手机号、通讯录或位置。只有在设置了服务器地址时，应用才会与我们的服务器通信，并且只涉及以下信息：
• 设备标识：首次使用时在本机随机生成的一串编号（不含任何硬件信息），用于设备登录和检查更新；
• 阅读记录：您点击“这一里路，我走完了”时，应用向服务器报告该章节的编号；
• 同步数据：启动时，应用把本机保存的阅读进度（已读章节及时间）、书签和设置项上传到服务器，并取回您在其他设备上的记录；
• 检查更新时发送的平台（windows）、版本号和设备标识。
除上述信息外，本机保存的其他内容不会上传。` },
                    { heading: "二、信息的使用目的", body: `
设备标识用于为本机建立会话并识别同步数据属于哪台设备；阅读记录和同步数据用于在不同设备间保留您的阅读进度；版本信息用于判断是否有新版本。我们不把这些信息用于广告、画像或任何与本应用功能无关的用途。` },
                    { heading: "三、第三方服务", body: `
本应用不包含任何第三方统计、广告或推送组件。网络请求只发往您在“服务器地址”中设置的服务器（默认为我们运营的服务器），经由您的网络运营商传输，服务器地址为 https 时全程加密。点击下载链接时，链接会交给系统默认浏览器打开，此后的访问受浏览器及其网站政策约束。` },
                    { heading: "四、信息存储与安全", body: `
会话令牌、设备标识和深色模式的选择保存在操作系统提供的凭据存储（钥匙串）中。凭据存储不可用时，设备标识和主题选择暂存在只有当前系统用户可读的本地文件中，会话令牌只保留在内存里，应用关闭即失效。会话令牌不会写入日志、显示在屏幕上或以明文文件保存。服务器上的同步数据和阅读记录由我们保存，并采取访问控制等措施加以保护。更新安装包只通过 https 下载，并在安装前校验其完整性。` },
                    { heading: "五、数据留存与注销账号", body: `
在“注销账号”页面确认后，如果设置了服务器地址且本机有会话，应用会先向服务器发送注销请求（携带会话令牌和设备标识），请服务器删除与该设备相关的阅读记录和同步数据；随后无论服务器是否答复，都会清除本机保存的全部偏好数据（阅读进度、服务器地址、更新设置等）。若服务器未能确认，应用会提示您稍后联系我们，我们会人工处理。依据法规，我们可能保留注销记录本身（用于合规目的）。钥匙串中的设备标识、会话令牌和主题选择不会被清除，如需清除，可在系统凭据管理中删除。` },
                    { heading: "六、您的权利", body: `
您可以随时把服务器地址清空以进入离线模式，此后应用不再发送任何网络请求；可以通过“退出登录”清除本机的阅读记录和设置；可以通过“注销账号”请求删除服务器上的数据；也可以通过下方方式联系我们，查询、更正或删除与您设备相关的数据。` },
                    { heading: "七、本地存储", body: `
应用在本机的数据目录中保存一个只有您本人可以读取的偏好文件，内容包括阅读进度、您添加的祷告、服务器地址、更新设置、每日亮光的进度和同步时间。下载的更新安装包只放在应用自己的下载目录中：未通过校验或未能交给安装程序的安装包会立即删除，安装程序解压后会删除它所用的安装包，遗留的安装包会在应用下次启动时删除；“清除缓存”会清空这个下载目录并删除界面缓存，不会删除您的阅读记录和祷告。` },
                    { heading: "八、未成年人保护", body: `
本应用面向成年读者，不会有意收集未成年人的信息。未满十四周岁的未成年人应在监护人的同意和指导下使用；监护人如发现我们保存了未成年人的数据，请联系我们删除。` },
                    { heading: "九、法律合规与信息披露", body: `
除法律法规要求、司法或行政机关依法要求外，我们不会向任何第三方出售、出租或披露您的信息。发生依法披露时，我们只提供必要范围内的信息。` },
                    { heading: "十、政策变更", body: `
本政策如有变更，我们会在新版本的应用中更新本页面并修改上方的“最后更新”日期和生效版本；涉及收集范围的重大变更，会在更新说明中提示。` },
                    { heading: "十一、联系我们", body: `
如对本政策或您的数据有任何疑问，请发送电子邮件至 ${ContactInfo.supportEmail}，或在微信公众号“${ContactInfo.publicAccount}”留言，我们会尽快答复。` }
                ]
                delegate: PolicySection {
                    required property var modelData
                    heading: modelData.heading
                    body: modelData.body
                }
            }
        }
    }
}
