import QtQuick
import QtQuick.Window
import QtTest
import Pathwend

// The drawn boxes that replace offscreen layers: a gradient box with round
// corners and a border, and the shadow (a blurred box) as a shadow and as
// the soft glow under a card, checked at chosen pixels of a real frame.
TestCase {
    id: tc
    name: "MeshItems"
    when: windowShown

    property Item backdrop: null

    Component {
        id: windowComponent
        Window {
            readonly property alias backdrop: backdrop
            width: 300
            height: 200
            visible: true

    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: "#000000"

        GradientRect {
            id: box
            x: 20; y: 20
            width: 100; height: 60
            radius: 12
            from: "#FF0000"
            to: "#0000FF"
        }
        GradientRect {
            id: bordered
            x: 140; y: 20
            width: 100; height: 60
            radius: 0
            from: "#202020"
            to: "#202020"
            borderColor: "#FFFFFF"
            borderWidth: 2
        }
        Shadow {
            x: 260; y: 20
            width: 30; height: 160
            blur: 10
            color: "#FFFFFF"
        }
        Shadow {
            id: glow
            x: 40; y: 120
            width: 200; height: 40
            // A glow as the cards lay it: the box blurred a little inside
            // its edge; its corners follow its size (a setting bound to
            // another of the same item is no loop).
            blur: 8.7
            spread: -1
            radius: height / 4
            color: "#FFFFFF"
        }
    }
        }
    }

    function initTestCase() {
        failOnWarning(/Binding loop/)
        const win = windowComponent.createObject(tc)
        verify(win)
        tc.backdrop = win.backdrop
        waitForRendering(win.backdrop)
    }

    function near(actual, expected, tolerance, what) {
        verify(Math.abs(actual - expected) <= tolerance,
               what + ": " + actual.toFixed(3) + " is not within " + tolerance + " of " + expected.toFixed(3))
    }

    function test_gradientRunsCornerToCorner() {
        const image = grabImage(tc.backdrop)
        // Near the top-left corner (inside the rounding) mostly red, near the
        // bottom-right mostly blue, halfway a half-and-half mix.
        const start = image.pixel(20 + 14, 20 + 14)
        const end = image.pixel(120 - 14, 80 - 14)
        const middle = image.pixel(70, 50)
        verify(start.r > 0.75 && start.b < 0.25, "start " + start)
        verify(end.b > 0.75 && end.r < 0.25, "end " + end)
        near(middle.r, 0.5, 0.06, "middle red")
        near(middle.b, 0.5, 0.06, "middle blue")
    }

    function test_roundCornersAndSmoothEdges() {
        const image = grabImage(tc.backdrop)
        // The very corner pixel lies outside the 12-px rounding.
        compare(image.pixel(20, 20).r, 0)
        compare(image.pixel(20, 20).b, 0)
        // A straight edge on whole pixels is crisp: the first row inside is
        // solid, the row above it untouched.
        verify(image.pixel(70, 20).a === 1 && image.pixel(70, 20).r + image.pixel(70, 20).b > 0.9)
        compare(image.pixel(70, 19).r + image.pixel(70, 19).b, 0)
        // On the rounding, the pixel whose centre the arc passes through is
        // about half covered.
        const cut = image.pixel(23, 23)
        verify(cut.r > 0.1 && cut.r < 0.9, "partly covered corner pixel " + cut)
    }

    function test_borderInsideTheEdge() {
        const image = grabImage(tc.backdrop)
        // Two white pixels inside the edge, then the fill; nothing outside.
        near(image.pixel(140, 50).r, 1, 0.02, "border at the edge")
        near(image.pixel(141, 50).r, 1, 0.02, "border one in")
        near(image.pixel(142, 50).r, 0x20 / 255, 0.02, "fill inside the border")
        compare(image.pixel(139, 50).r, 0)
        // A sharp corner keeps the border's width on both sides.
        near(image.pixel(141, 21).r, 1, 0.02, "border at the corner")
        near(image.pixel(142, 22).r, 0x20 / 255, 0.02, "fill inside the corner")
    }

    function test_glowFadesOutward_data() {
        // Distance outside the glowing box → expected strength (the colour
        // is white over black, so the strength is the red value).
        return [
            { tag: "at 2 px", d: 2, strength: tc.glowStrength(2.5) },
            { tag: "at 8 px", d: 8, strength: tc.glowStrength(8.5) },
            { tag: "at 20 px", d: 20, strength: 0 },
        ]
    }

    function test_glowFadesOutward(data) {
        const image = grabImage(tc.backdrop)
        // Left of the box on its middle row; pixel 39 − d has its centre
        // d + ½ px out.
        const p = image.pixel(39 - data.d, 140)
        near(p.r, data.strength, 0.03, "glow at " + data.d + " px")
        // Under the box the glow is solid.
        near(image.pixel(140, 140).r, 1, 0.02, "glow under the box")
    }

    // A blurred box: half strength on its edge, fading as a Gaussian's
    // integral outside it (blur 10 → sigma 6.27 px).
    function test_shadowIsABlurredBox() {
        const image = grabImage(tc.backdrop)
        const sigma = 0.57735 * 10 + 0.5
        const erf = x => {
            // Abramowitz and Stegun 7.1.26, enough for two decimals.
            const t = 1 / (1 + 0.3275911 * Math.abs(x))
            const y = 1 - (((((1.061405429 * t - 1.453152027) * t) + 1.421413741) * t - 0.284496736) * t
                           + 0.254829592) * t * Math.exp(-x * x)
            return x < 0 ? -y : y
        }
        const across = x => 0.5 * (erf((x - 260) / (sigma * Math.SQRT2)) - erf((x - 290) / (sigma * Math.SQRT2)))
        for (const px of [255, 259, 262, 275]) {
            near(image.pixel(px, 100).r, across(px + 0.5), 0.03, "shadow at x " + px)
        }
    }

    // The strength along a side at `d` px outside the box: the box, moved in
    // by 1 px, blurred by a Gaussian (blur 8.7 → sigma 5.52 px).
    function glowStrength(d: real): real {
        const sigma = 0.57735 * 8.7 + 0.5
        return 0.5 * tc.erfc((d + 1) / (sigma * Math.SQRT2))
    }

    function erfc(x: real): real {
        // Abramowitz and Stegun 7.1.26, enough for two decimals.
        const t = 1 / (1 + 0.3275911 * Math.abs(x))
        const y = (((((1.061405429 * t - 1.453152027) * t) + 1.421413741) * t - 0.284496736) * t
                   + 0.254829592) * t * Math.exp(-x * x)
        return x < 0 ? 2 - y : y
    }
}
