#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pw {

// One theme's table of the shell's roles (title bars, cards, buttons, body
// text), as a QML value type. The Theme singleton blends the light and the
// dark table; the root state publishes the one in force.
struct ThemeTable
{
    Q_GADGET
    QML_VALUE_TYPE(themeTable)
    Q_PROPERTY(bool dark MEMBER dark)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor appBar MEMBER appBar)
    Q_PROPERTY(QColor appBarText MEMBER appBarText)
    Q_PROPERTY(QColor card MEMBER card)
    Q_PROPERTY(int cardElevation MEMBER cardElevation)
    Q_PROPERTY(qreal cardRadius MEMBER cardRadius)
    Q_PROPERTY(QColor button MEMBER button)
    Q_PROPERTY(QColor buttonText MEMBER buttonText)
    Q_PROPERTY(qreal buttonRadius MEMBER buttonRadius)
    Q_PROPERTY(QColor textLarge MEMBER textLarge)
    Q_PROPERTY(QColor textMedium MEMBER textMedium)
    Q_PROPERTY(QColor textSmall MEMBER textSmall)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily)
  public:
    bool dark = false;
    QColor primary, secondary, surface, background, appBar, appBarText, card;
    int cardElevation = 0;
    qreal cardRadius = 0;
    QColor button, buttonText;
    qreal buttonRadius = 0;
    QColor textLarge, textMedium, textSmall;
    QString fontFamily;

    [[nodiscard]] static ThemeTable lightTheme();
    [[nodiscard]] static ThemeTable darkTheme();
    bool operator==(const ThemeTable &) const = default;
};

} // namespace pw
