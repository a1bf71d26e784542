import QtQuick
import QtQuick.Window
import QtTest
import Pathwend

// The welcome screen: the hand-over (once, by tap or timer, or only by tap
// when told to stay), and pictures of the entrance in a wide, the default and a low window
// at pinned times (particles from a fixed seed), with the lamps', slogan's
// and logo's places named for the comparison of the two scene graphs.
TestCase {
    id: tc
    name: "Welcome"
    when: windowShown

    Component {
        id: windowComponent
        Window {
            id: win
            property alias screen: welcome
            property int doneCount: 0
            property int duration: 4200
            property bool stay: false
            visible: true
            WelcomeScreen {
                id: welcome
                anchors.fill: parent
                displayDuration: win.duration
                stay: win.stay
                onDone: win.doneCount += 1
            }
        }
    }

    function init() {
        testSupport.resetContext()
        testSupport.pinWelcomeClock(-1)
    }
    function cleanup() { testSupport.pinWelcomeClock(-1) }

    function open(props) {
        const win = createTemporaryObject(windowComponent, tc, props)
        verify(win)
        return win
    }

    function test_handOver_data() {
        return [
            { tag: "tap in the first frame, then the timer", duration: 300, stay: false, tapAt: 0, waitMs: 600, expected: 1 },
            { tag: "timer, then a tap", duration: 200, stay: false, tapAt: 400, waitMs: 200, expected: 1 },
            { tag: "stay: the timer never fires", duration: 100, stay: true, tapAt: -1, waitMs: 400, expected: 0 },
            { tag: "stay: a tap enters", duration: 100, stay: true, tapAt: 300, waitMs: 200, expected: 1 },
        ]
    }
    function test_handOver(data) {
        const win = open({ width: 800, height: 700, duration: data.duration, stay: data.stay })
        if (data.tapAt === 0)
            mouseClick(win.screen, 400, 350)
        if (data.tapAt > 0) {
            wait(data.tapAt)
            // Over the imitation tab bar and over empty night: both enter.
            mouseClick(win.screen, 700, 680)
            mouseClick(win.screen, 20, 300)
        }
        wait(data.waitMs)
        compare(win.doneCount, data.expected)
    }

    function test_entranceFrames_data() {
        const rows = []
        for (const size of [{ tag: "wide", w: 1200, h: 860 }, { tag: "default", w: 1000, h: 800 },
                            { tag: "low", w: 760, h: 520 }])
            for (const t of [0, 1500, 3200])
                rows.push({ tag: size.tag + "_" + t, w: size.w, h: size.h, t: t })
        return rows
    }
    function test_entranceFrames(data) {
        // A frame before the pictured one: the scene is pictured as it is
        // redrawn, as the running clock redraws it every frame.
        testSupport.pinWelcomeClock(Math.max(0, data.t - 17))
        // Tuesday 2026-12-15 08:05:30 UTC: the meeting is 3 d 11 h 24 min 30 s away.
        testSupport.setNow(Date.UTC(2026, 11, 15, 8, 5, 30))
        const win = open({ width: data.w, height: data.h, stay: true })
        const screen = win.screen
        const column = findChild(screen, "welcomeColumn")
        const content = findChild(screen, "welcomeStageContent")
        const stage = findChild(screen, "welcomeStage")
        const logo = findChild(screen, "welcomeLogo")
        const card = findChild(screen, "welcomeNextCard")
        const line = findChild(screen, "welcomeTrailLine")
        // Laid out once the window has its size.
        tryVerify(() => screen.width === data.w && screen.height === data.h && content.height > 0)
        verify(grabImage(screen).width === data.w)
        testSupport.pinWelcomeClock(data.t)

        // The column is 520 wide at most and centred.
        compare(column.width, Math.min(data.w, 520))
        compare(column.x, (data.w - column.width) / 2)
        // The stage content shrinks to fit a low window, never grows.
        const fits = stage.height / content.height
        compare(content.scale, Math.min(1, fits))
        if (data.tag.startsWith("low"))
            verify(content.scale < 1, "scale " + content.scale)

        if (data.t === 0) {
            compare(logo.opacity, 0)
            compare(card.opacity, 0)
            compare(line.width, 0)
        } else if (data.t === 3200) {
            compare(logo.opacity, 1)
            compare(logo.scale, 1)
            compare(card.opacity, 1)
            compare(line.width, 230)
        } else {
            verify(logo.opacity === 1)      // the logo is in place by 950
            verify(card.opacity === 0)      // the card starts at 2000
            verify(line.width > 0 && line.width < 230)
        }

        const cells = findChild(screen, "welcomeCountdown").children
        compare([cells[0].value, cells[1].value, cells[2].value, cells[3].value], ["03", "11", "24", "30"])

        const shot = grabImage(screen)
        shot.save(testSupport.shotsDir + "/welcome_" + data.tag + ".png")
        // The parts the two scene graphs are compared on by name: the road
        // with its lamps as a scene, the slogan and the logo as pictures of
        // our own (drawn alike on both, glyphs included).
        const regions = []
        for (const part of [["lamps", "welcomeRoad", false], ["slogan", "welcomeSlogan", true],
                            ["logo", "welcomeLogo", true]]) {
            const item = findChild(screen, part[1])
            regions.push({ name: part[0], rect: item.mapToItem(screen, 0, 0, item.width, item.height), picture: part[2] })
        }
        verify(testSupport.saveRegions("welcome_" + data.tag, regions))
        // Night at the top corner, under the gradient.
        verify(Qt.colorEqual(shot.pixel(2, 60), "#120D08") || shot.red(2, 60) < 0x20, "corner " + shot.pixel(2, 60))
        // The road and the particles show from the first frame: the centre of
        // the hero is not plain night.
        const hero = findChild(screen, "welcomeHero")
        const c = hero.mapToItem(screen, hero.width / 2, hero.height - 70)
        verify(shot.red(c.x, c.y) + shot.green(c.x, c.y) > 0x10, "road " + shot.pixel(c.x, c.y))
    }
}
