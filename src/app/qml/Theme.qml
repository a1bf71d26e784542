pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick
import Pathwend

// Theme: every colour, type size, spacing and corner radius of the app, by role, for the light and the
// dark theme. Screens use these roles (`Theme.paper`, `Theme.sizeBody`), never
// a literal. Per-stage and per-block colour tables are data of the core and
// reach QML through the view models, not through here.
//
// The dark flag is the root state's (AppRootModel, published as ThemeMode);
// a change of theme blends every themed role over 200 ms here, in one place.
//
// Roles
//   state       dark, shade (0 light … 1 dark while blending), animationMs, fontFamily
//   theme table primary (accent gold), secondary, surface, background, appBar,
//               appBarText, card, cardElevation, cardRadius, button, buttonText,
//               buttonRadius, textLarge, textMedium, textSmall, navBar, navInactive
//   paper pages paper (warm paper, both themes), sectionPaper, ink, inkMuted,
//               bodyInk, quietInk, stageInk, noteInk, lampInk
//   gradients   brownFrom/brownTo, greenFrom/greenTo, goldFrom/goldTo (section bar),
//               goldBannerTo (perspective banner), goldStripTo (heading strip)
//   on colour   onColour (white), onColourSubtitle (title-bar subtitle)
//   read marks  readGreen, readInk, readTitle, readSubtitle, readLocation,
//               readBorder, readChip; unreadInk, unreadSubtitle, unreadLocation
//   notes       noteAccent, noteEdge, themeAccent/themeInk/themeFill/themeEdge,
//               warnAccent, privacyInk/privacyFill/privacyEdge,
//               noticeInk/noticeFill/noticeEdge, amberFill, amberEdge
//   pills       pillIdle, pillIdleInk (a status pill that is not selected)
//   settings    danger, dangerFill, disabledFill, disabledText, divider,
//               policyHeading, policyBody
//   misc        errorRed, snackBar, selection, tableLine, tableHeaderTint,
//               blessingEdge, chip (white chips)
//   welcome     see WelcomePalette (the scene's own night palette, light and dark alike)
//   type sizes  sizeMicro 11, sizeCaption 12, sizeSmall 13, sizeBody 14,
//               sizeBodyLarge 15, sizeTitleSmall 16, sizeTitle 17,
//               sizeTitleLarge 18, sizeBarTitle 20, sizeDisplaySmall 24,
//               sizeDisplay 26, sizeIcon 24
//   spacing     spacingXXS 2, spacingXS 4, spacingS 8, spacingM 12, spacingL 16,
//               spacingXL 20, spacingXXL 24 (gaps, margins, paddings)
//   radii       radiusS 4, radiusM 8, radiusL 12, radiusXL 16, radiusXXL 20
//   helpers     alpha(colour, a): the colour at opacity a;
//               mix(light, dark): the role's colour at the current shade
QtObject {
    id: theme

    // ---- state ----
    readonly property bool dark: ThemeMode.dark
    readonly property int animationMs: 200
    // 0 = light, 1 = dark; animated only when the reader switches the theme.
    property real shade: ThemeMode.dark ? 1 : 0
    Behavior on shade {
        enabled: ThemeMode.animated
        NumberAnimation { duration: theme.animationMs }
    }

    readonly property string fontFamily: theme.dark ? theme._dark.fontFamily : theme._light.fontFamily

    function mix(light: color, dark: color): color {
        const s = theme.shade
        if (s <= 0)
            return light
        if (s >= 1)
            return dark
        return Qt.rgba(light.r + (dark.r - light.r) * s, light.g + (dark.g - light.g) * s,
                       light.b + (dark.b - light.b) * s, light.a + (dark.a - light.a) * s)
    }
    function alpha(c: color, a: real): color {
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    // ---- the theme table (title bars, cards, buttons, body text) ----
    // The root state's two tables (ThemeTable in C++), blended by shade.
    readonly property themeTable _light: ThemeMode.lightTable
    readonly property themeTable _dark: ThemeMode.darkTable
    readonly property color primary: mix(theme._light.primary, theme._dark.primary)
    readonly property color secondary: mix(theme._light.secondary, theme._dark.secondary)
    readonly property color surface: mix(theme._light.surface, theme._dark.surface)
    readonly property color background: mix(theme._light.background, theme._dark.background)
    readonly property color appBar: mix(theme._light.appBar, theme._dark.appBar)
    readonly property color appBarText: mix(theme._light.appBarText, theme._dark.appBarText)
    readonly property color card: mix(theme._light.card, theme._dark.card)
    readonly property int cardElevation: theme.dark ? theme._dark.cardElevation : theme._light.cardElevation
    readonly property real cardRadius: theme.dark ? theme._dark.cardRadius : theme._light.cardRadius
    readonly property color button: mix(theme._light.button, theme._dark.button)
    readonly property color buttonText: mix(theme._light.buttonText, theme._dark.buttonText)
    readonly property real buttonRadius: theme.dark ? theme._dark.buttonRadius : theme._light.buttonRadius
    // Light: the toolkit's defaults; dark: white at 100 / 70 / 60 %.
    readonly property color textLarge: mix(theme._light.textLarge, theme._dark.textLarge)
    readonly property color textMedium: mix(theme._light.textMedium, theme._dark.textMedium)
    readonly property color textSmall: mix(theme._light.textSmall, theme._dark.textSmall)
    readonly property color navBar: mix("#FFFFFF", "#2D2D2D")
    readonly property color navInactive: mix("#8A000000", "#B3FFFFFF")

    // ---- paper pages: the same in both themes ----
    readonly property color paper: "#FDF8F3"
    readonly property color sectionPaper: "#F5F0EA"
    readonly property color ink: "#3E2F23"
    readonly property color inkMuted: "#8A8A8A"
    readonly property color bodyInk: "#424242"
    readonly property color quietInk: "#757575"
    readonly property color stageInk: "#4E3B2C"
    readonly property color noteInk: "#555555"
    readonly property color lampInk: "#5D4037"

    // ---- gradients ----
    readonly property color brownFrom: "#8B7355"
    readonly property color brownTo: "#6B5344"
    readonly property color greenFrom: "#6B8E6B"
    readonly property color greenTo: "#4A6B4A"
    readonly property color goldFrom: "#D4A574"
    readonly property color goldTo: "#B8956A"
    readonly property color goldBannerTo: "#C9A96E"
    readonly property color goldStripTo: "#E8C9A0"

    // ---- on a coloured ground ----
    readonly property color onColour: "#FFFFFF"
    readonly property color onColourSubtitle: "#E6FFFFFF"

    // ---- read marks ----
    readonly property color readGreen: "#4F8A56"
    readonly property color readInk: "#3C6B45"
    readonly property color readTitle: "#2C5637"
    readonly property color readSubtitle: "#4A7A52"
    readonly property color readLocation: "#5F8A66"
    readonly property color readBorder: "#7BA96B"
    readonly property color unreadInk: "#33251A"
    readonly property color unreadSubtitle: "#5A4A38"
    readonly property color unreadLocation: "#6E5C46"

    // ---- note cards ----
    readonly property color noteEdge: "#4DD4A574"
    readonly property color themeAccent: "#2E7D32"
    readonly property color themeInk: "#3B4A3C"
    readonly property color themeFill: "#E8F5E9"
    readonly property color themeEdge: "#81C784"
    readonly property color warnAccent: "#E65100"
    readonly property color privacyInk: "#5D4037"
    readonly property color privacyFill: "#FFF3E0"
    readonly property color privacyEdge: "#FFB74D"
    readonly property color noticeInk: "#6D4C1F"
    readonly property color amberFill: "#FFF8E1"
    readonly property color amberEdge: "#FFD54F"

    // ---- status pills (the prayer list) ----
    readonly property color pillIdle: mix("#EEEEEE", "#3A3A3A")
    readonly property color pillIdleInk: mix("#616161", "#BDBDBD")

    // ---- misc ----
    readonly property color errorRed: "#E53935"
    readonly property color snackBar: "#323232"
    readonly property color selection: "#66D4A574"
    readonly property color tableLine: "#E0E0E0"
    readonly property color tableHeaderTint: "#1F5AADAD"
    readonly property color black: "#000000"

    // ---- settings and account screens ----
    // Destructive actions ("退出登录", "注销账号"), their pale tint and the
    // disabled state of a raised button.
    readonly property color danger: "#E53935"
    readonly property color dangerFill: mix("#FFEBEE", "#4A2626")
    readonly property color disabledFill: mix("#E0E0E0", "#424242")
    readonly property color disabledText: mix("#9E9E9E", "#8AFFFFFF")
    readonly property color divider: mix("#1F000000", "#1FFFFFFF")
    // The privacy policy's headings and body text.
    readonly property color policyHeading: mix("#3A2A1A", "#FFFFFFFF")
    readonly property color policyBody: mix("#5D4037", "#B3FFFFFF")

    // The welcome screen's night palette is C++ data shared with its
    // painters: WelcomePalette (night, cream, lightGold, gold, tan, umber, ink).

    // ---- type sizes (pixels) ----
    readonly property int sizeMicro: 11
    readonly property int sizeCaption: 12
    readonly property int sizeSmall: 13
    readonly property int sizeBody: 14
    readonly property int sizeBodyLarge: 15
    readonly property int sizeTitleSmall: 16
    readonly property int sizeTitle: 17
    readonly property int sizeTitleLarge: 18
    readonly property int sizeBarTitle: 20
    readonly property int sizeDisplaySmall: 24
    readonly property int sizeDisplay: 26
    // The icon font's glyphs where they stand as text (a card's chevron).
    readonly property int sizeIcon: 24

    // ---- spacing (pixels): gaps, margins and paddings, on a 4-px grid ----
    readonly property int spacingXXS: 2
    readonly property int spacingXS: 4
    readonly property int spacingS: 8
    readonly property int spacingM: 12
    readonly property int spacingL: 16
    readonly property int spacingXL: 20
    readonly property int spacingXXL: 24

    // ---- corner radii (pixels) ----
    // A shape's own rounding (a circle's half side, a badge's pill) stays
    // with the shape; these are the recurring ones. The theme table's
    // cardRadius and buttonRadius are those of the shell's cards and buttons.
    readonly property int radiusS: 4
    readonly property int radiusM: 8
    readonly property int radiusL: 12
    readonly property int radiusXL: 16
    readonly property int radiusXXL: 20
}
