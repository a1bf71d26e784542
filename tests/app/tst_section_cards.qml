import QtQuick
import QtQuick.Controls
import QtTest
import Pathwend
import "finders.js" as Finders

// The section cards: collapsible block cards with their pieces (text, tables,
// lamps), the heading card, the raw card and the stopover body.
TestCase {
    id: tc
    name: "SectionCards"
    when: windowShown

    readonly property string sectionText: [
        "第9程 · 第2里 · 周五傍晚",
        "📍 城东一家社区咖啡馆",
        "（小组共读，约九十分钟）",
        "老周把账本摊在桌上：这一季的现金流又紧了。",
        "🔦【核心视角】",
        "管家不是主人。希伯来文 פָּקַד（paqad）有“托付、看顾”的意思；希腊文 οἰκονόμος 就是“管家”。",
        "💡【路上的灯】",
        "📖 路加福音 16:10 “人在最小的事上忠心，在大事上也忠心；在最小的事上不义，在大事上也不义。”【解读】忠心从小账开始。",
        "📖 哥林多前书 4:2 \"所求于管家的，是要他有忠心。\"",
        "🚶 【同是路人】",
        "🚶🚶同是路人②：做餐饮的阿敏：月底总是先付供应商，再想工资。",
        "🚶🚶同是路人①：做设计的小林：我从不看报表，怕看。",
        "👣 【过来人的脚印】",
        "👣👣过来人①：开五金厂的老何：我每周一早上和会计对一次账，二十年没断过。",
        "🌊 【井边叩问】",
        "1. 你上一次认真看现金流表是什么时候？",
        "2. 哪一笔支出，你心里知道不该花？",
        "🗺 【今日当行的路】",
        "本周做一张简单的现金流表：",
        "📊TBLSTART",
        "| 项目 | 本月 | 下月预计 |",
        "| 收入 | 12 万 | 10 万 |",
        "| 房租与工资 | 8 万 | 8 万 |",
        "📊TBLEND",
        "⚠️ 行者须知",
        "⚠️ 注意事项：分享账目时只谈原则，不公开具体客户。"
    ].join("\n")

    Component {
        id: windowComponent
        ApplicationWindow {
            id: win
            property bool dark: false
            readonly property themeTable theme: rootState.theme
            readonly property alias model: cardsModel
            readonly property alias list: cardList
            readonly property alias page: column
            width: 520
            height: 900
            visible: true
            font.family: theme.fontFamily
            color: "#FFF5F0EA"

            AppRootModel { id: rootState; services: Services; initialDarkMode: win.dark }
            // The section screen's model, opened on the section of the text above.
            SectionDetailModel {
                id: cardsModel
                services: Services
                stageId: "stage_09"
                sectionId: "9.2"
                Component.onCompleted: start()
            }

            Flickable {
                anchors.fill: parent
                contentHeight: column.height + 32
                Column {
                    id: column
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: 0
                    BodyCard { text: "管家的账本\n（忠心从小事开始）\n城东一家社区咖啡馆" }
                    Item { width: 1; height: 16 }
                    SectionCardList { id: cardList; cards: cardsModel.cards }
                }
            }
        }
    }

    function findAll(item, name) {
        return Finders.findAll(item, name)
    }

    // Stage 9's file holds only these sections (the other assets go).
    function useStageFile() {
        testSupport.useAssets({
            "assets/data/stage_09.json": JSON.stringify({ sections: [
                { id: "9.2", content: tc.sectionText },
                { id: "9.3", content: "第1程 · 第1里 · 晨\n🌊井边叩问" },
                { id: "zhu", content: "驻足片刻，回看这一程。\n📊TBLSTART\n| 这一程 | 我的收获 |\n| 第1里 | 账本 |\n\n📊TBLEND\n愿你忠心。" },
                { id: "9_zhu", content: "驻足片刻。\n📊TBLSTART\n甲|乙\n\n📊TBLEND\n再出发。" }
            ] })
        })
    }

    Component {
        id: modelComponent
        SectionDetailModel { services: Services; stageId: "stage_09" }
    }
    function openModel(sectionId) {
        const m = createTemporaryObject(modelComponent, tc, { sectionId: sectionId })
        m.start()
        tryVerify(() => !m.loading)
        return m
    }
    // Colours read back from the GL surface may be off by one step.
    function near(a, b) {
        const x = Qt.color(a), y = Qt.color(b)
        const d = 2.5 / 255
        return Math.abs(x.r - y.r) < d && Math.abs(x.g - y.g) < d && Math.abs(x.b - y.b) < d
    }

    function makeWindow(dark) {
        useStageFile()
        const win = createTemporaryObject(windowComponent, tc, { dark: dark })
        verify(win)
        tryVerify(() => !win.model.loading)
        waitForRendering(win.contentItem)
        return win
    }

    function test_cardsStartCollapsedAndOpenOnTap() {
        const win = makeWindow(false)
        const cards = findAll(win.list, "sectionCard").concat(findAll(win.list, "footprintCard"))
        compare(cards.length, 7)
        const first = findAll(win.list, "sectionCard")[0]
        compare(first.icon, "🔦")
        compare(first.title, "核心视角")
        verify(!first.expanded)
        verify(!findChild(first, "cardBody").visible)
        const collapsed = first.height

        mouseClick(findChild(first, "cardHeader"))
        verify(first.expanded)
        verify(findChild(first, "cardBody").visible)
        tryVerify(() => first.height > collapsed + 100)
        // The stage's perspective, the lead and the block text.
        const text = findChild(first, "styledText")
        verify(text.plainText.startsWith("【管家】\n\n老周把账本摊在桌上"), text.plainText)
        verify(text.text.indexOf("Times New Roman") > 0)
        // The icon is the card's emoji, a picture drawn from the colour emoji face.
        const icon = findChild(first, "cardIcon")
        compare(icon.text, "🔦")
        compare(findChild(icon, "emojiPicture").status, Image.Ready)
        verify(icon.width > 0 && icon.height > 0)

        mouseClick(findChild(first, "cardHeader"))
        verify(!first.expanded)
        tryCompare(first, "height", collapsed)
    }

    function test_piecesOfEachKind() {
        const win = makeWindow(false)
        const cards = win.model.cards
        compare(cards.map(c => c.icon).join(""), "🔦💡🚶👣🌊🗺⚠️")
        const all = findAll(win.list, "sectionCard").concat(findAll(win.list, "footprintCard"))
        all.forEach(c => c.expanded = true)
        waitForRendering(win.contentItem)

        const lamp = all.find(c => c.icon === "💡")
        compare(findAll(lamp, "lamp_verse").length, 2)
        compare(findChild(lamp, "lampReference").text, "📖 路加福音 16:10")
        const verse = findChild(lamp, "lampVerse")
        verify(verse.plainText.startsWith("\"人在最小的事上忠心"))
        verify(verse.font.italic)
        compare(findAll(lamp, "lampInterpretation")[0].plainText, "【解读】忠心从小账开始。")

        const road = all.find(c => c.icon === "🗺")
        const table = findChild(road, "tableBox")
        verify(table)
        compare(table.columns, 5) // "| a | b |" rows have empty first and last cells
        compare(findChild(table, "tableCell_0_1").text, "项目")
        compare(findChild(table, "tableCell_2_3").text, "8 万")

        const fellow = all.find(c => c.icon === "🚶")
        compare(findChild(fellow, "styledText").plainText,
                "🚶🚶 同是路人①：做设计的小林：我从不看报表，怕看。\n🚶🚶 同是路人②：做餐饮的阿敏：月底总是先付供应商，再想工资。")
        const foot = findAll(win.list, "footprintCard")[0]
        compare(foot.title, "过来人的脚印")
    }

    function test_textIsSelectableAndCopies() {
        const win = makeWindow(false)
        const first = findAll(win.list, "sectionCard")[0]
        first.expanded = true
        const text = findChild(first, "styledText")
        verify(text.selectByMouse)
        verify(text.readOnly)
        waitForRendering(win.contentItem)
        verify(!text.copyMenu) // made on first use
        mouseClick(text, 20, 10, Qt.RightButton)
        tryVerify(() => text.copyMenu && text.copyMenu.opened)
        compare(text.copyMenu.itemAt(0).text, "复制")
        verify(!text.copyMenu.itemAt(0).enabled) // nothing selected yet
        text.copyMenu.itemAt(1).triggered()
        text.copyMenu.close()
        compare(text.selectedText.length, text.length)
        verify(text.copyMenu.itemAt(0).enabled)
    }

    function test_rawCardAndStopover() {
        useStageFile()
        let model = openModel("9.3")
        compare(model.hasBlocks, false)
        compare(model.body, "第1程 · 第1里 · 晨")
        // A stopover's text is laid out, not parsed.
        model = openModel("9_zhu")
        compare(model.page, "stopover")
        const pieces = model.stopoverPieces
        compare(pieces.map(p => p.kind).join(","), "text,table,text")
        compare(pieces[1].rows.length, 2) // the empty line is a row here
        compare(pieces[1].gapAbove, 28)
    }

    function test_screenshots_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }
    function test_screenshots(data) {
        const win = makeWindow(data.dark)
        compare(win.theme.dark, data.dark)
        const all = findAll(win.list, "sectionCard").concat(findAll(win.list, "footprintCard"))
        all.forEach(c => c.expanded = true)
        verify(testSupport.settle(win))
        // The page is taller than the screen: one picture per screenful.
        const flick = win.page.parent.parent
        let part = 1
        for (let y = 0; ; y += win.height - 40, ++part) {
            flick.contentY = Math.min(y, Math.max(0, flick.contentHeight - win.height))
            waitForRendering(win.contentItem)
            const shot = grabImage(win.contentItem)
            shot.save(testSupport.shotsDir + "/section_cards_" + data.tag + "_" + part + ".png")
            // The cards are white on the page's warm background.
            verify(near(shot.pixel(1, 1), "#F5F0EA"), "page " + shot.pixel(1, 1))
            if (y + win.height >= flick.contentHeight)
                break
        }
        verify(part >= 2)
    }

    Component {
        id: stopoverComponent
        ApplicationWindow {
            id: sw
            property bool dark: false
            readonly property themeTable theme: rootState.theme
            readonly property alias page: col
            readonly property alias stopoverModel: m
            width: 520
            height: 700
            visible: true
            color: "#FFF5F0EA"
            AppRootModel { id: rootState; services: Services; initialDarkMode: sw.dark }
            SectionDetailModel {
                id: m
                services: Services
                stageId: "stage_09"
                sectionId: "zhu"
                Component.onCompleted: start()
            }
            Column {
                id: col
                x: 16; y: 16
                width: parent.width - 32
                spacing: 16
                Rectangle {
                    width: parent.width
                    height: body.height + 40
                    radius: 12
                    color: "white"
                    StopoverBody { id: body; x: 20; y: 20; width: parent.width - 40; pieces: m.stopoverPieces }
                }
                RawCard { content: "第1程 · 第1里 · 晨\n（共读）\n🌊井边叩问" }
            }
        }
    }

    function test_stopoverScreenshot() {
        useStageFile()
        const win = createTemporaryObject(stopoverComponent, tc, {})
        verify(win)
        tryVerify(() => win.stopoverModel.page === "stopover")
        verify(testSupport.settle(win))
        verify(findChild(win.contentItem, "stopoverBody"))
        verify(findChild(win.contentItem, "tableBox"))
        grabImage(win.contentItem).save(testSupport.shotsDir + "/stopover_body.png")
    }
}
