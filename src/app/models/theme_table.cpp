/*
 * Builds the light and dark colour tables as plain values. The dark table starts as a copy of the
 * light one and replaces only what differs, so a change to the light accents, buttons, radii or
 * font reaches both.
 */
#include "theme_table.h"

namespace pw {

namespace {

// Alpha is the top byte and is kept: 0xDE000000 gives black at 222 of 255, not opaque black.
QColor argb(quint32 v) { return QColor::fromRgba(v); }

} // namespace

ThemeTable ThemeTable::lightTheme()
{
    ThemeTable t;
    t.dark = false;
    t.primary = argb(0xFFD4A574);
    t.secondary = argb(0xFF8B9A6D);
    t.surface = argb(0xFFFDF8F3);
    t.background = argb(0xFFFDF8F3);
    t.appBar = argb(0xFFD4A574);
    t.appBarText = argb(0xFFFFFFFF);
    t.card = argb(0xFFFFFFFF);
    t.cardElevation = 2;
    t.cardRadius = 12;
    t.button = argb(0xFFD4A574);
    t.buttonText = argb(0xFFFFFFFF);
    t.buttonRadius = 8;
    // Light theme keeps the toolkit's default body text colours.
    t.textLarge = argb(0xDE000000);
    t.textMedium = argb(0xDE000000);
    t.textSmall = argb(0x99000000);
    t.fontFamily = QStringLiteral("SimHei");
    return t;
}

ThemeTable ThemeTable::darkTheme()
{
    ThemeTable t = lightTheme();
    t.dark = true;
    t.surface = argb(0xFF2D2D2D);
    t.background = argb(0xFF1A1A1A);
    t.appBar = argb(0xFF2D2D2D);
    t.card = argb(0xFF2D2D2D);
    // White at 100 / 70 / 60 %.
    t.textLarge = argb(0xFFFFFFFF);
    t.textMedium = QColor(255, 255, 255, qRound(0.70 * 255));
    // 0.60 * 255 gives an alpha of 153.
    t.textSmall = QColor(255, 255, 255, qRound(0.60 * 255));
    return t;
}

} // namespace pw
