#pragma once

#include "shell/app_fonts.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pw {

// The welcome screen's own night palette (ARGB), shared by its painters and
// its QML (`WelcomePalette.gold`, `WelcomePalette.alpha(WelcomePalette.tan, 0x2E)`).
// The rest of the app takes its colours from the theme; this scene keeps the
// same look in the light and the dark theme.
class WelcomePalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor night READ night CONSTANT)
    Q_PROPERTY(QColor cream READ cream CONSTANT)
    Q_PROPERTY(QColor lightGold READ lightGold CONSTANT)
    Q_PROPERTY(QColor gold READ gold CONSTANT)
    Q_PROPERTY(QColor tan READ tan CONSTANT)
    Q_PROPERTY(QColor umber READ umber CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor tabBar READ tabBar CONSTANT)
    Q_PROPERTY(QColor cardFrom READ cardFrom CONSTANT)
    Q_PROPERTY(QColor cardTo READ cardTo CONSTANT)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)
    Q_PROPERTY(QString serifFamily READ serifFamily CONSTANT)
  public:
    static constexpr QRgb nightRgb = 0xFF0E0B07;
    static constexpr QRgb creamRgb = 0xFFFFF8E7;
    static constexpr QRgb lightGoldRgb = 0xFFF5D4A0;
    static constexpr QRgb goldRgb = 0xFFE6B87D;
    static constexpr QRgb tanRgb = 0xFFC4A484;
    static constexpr QRgb umberRgb = 0xFF8A6F52;
    static constexpr QRgb inkRgb = 0xFF1C140D;
    static constexpr QRgb tabBarRgb = 0xEB110C08;
    static constexpr QRgb cardFromRgb = 0xEB2A1F15;
    static constexpr QRgb cardToRgb = 0xF518110B;
    static constexpr QRgb shadowRgb = 0xFF000000;

    using QObject::QObject;

    static QColor night() { return QColor::fromRgba(nightRgb); }
    static QColor cream() { return QColor::fromRgba(creamRgb); }
    static QColor lightGold() { return QColor::fromRgba(lightGoldRgb); }
    static QColor gold() { return QColor::fromRgba(goldRgb); }
    static QColor tan() { return QColor::fromRgba(tanRgb); }
    static QColor umber() { return QColor::fromRgba(umberRgb); }
    static QColor ink() { return QColor::fromRgba(inkRgb); }
    static QColor tabBar() { return QColor::fromRgba(tabBarRgb); }
    static QColor cardFrom() { return QColor::fromRgba(cardFromRgb); }
    static QColor cardTo() { return QColor::fromRgba(cardToRgb); }
    static QColor shadow() { return QColor::fromRgba(shadowRgb); }
    // Serif text of the scene (title, slogans, figures of the countdown).
    static QString serifFamily() { return AppFonts::serif(); }

    // The colour with its alpha replaced by `alpha` (0 … 255).
    Q_INVOKABLE static QColor alpha(const QColor &colour, int alpha)
    {
        QColor c = colour;
        c.setAlpha(alpha);
        return c;
    }
    // The colour as a style sheet value ("#c4a484", "#2ec4a484" with alpha), for rich text. A colour
    // joined to a string in a compiled binding is turned into text through a script wrapper the collector
    // does not hold, and a collection at that moment crashed the welcome screen; this conversion never
    // leaves C++.
    Q_INVOKABLE static QString css(const QColor &colour)
    {
        return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    }
};

} // namespace pw
