/*
 * Holds the settings of a gradient panel and offers them to QML as properties. A write goes
 * through the inherited set(), which marks the cached texture stale; the next frame calls
 * paintContent() with the settings as they then stand, so several writes before one frame cost a
 * single painting. The base's defaults are kept: the texture has an alpha channel, which the
 * rounded corners need, and is painted at the item's own size.
 */
#pragma once

#include "cached_texture_item.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace pw {

// A rounded panel filled with a two-colour gradient (diagonal from the
// top-left to the bottom-right corner, or left to right), an optional round
// glow clipped to the panel near its top-right corner, and a thin border.
class GradientPanel : public pw::CachedTextureItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius MEMBER m_radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor startColor MEMBER m_start WRITE setStartColor NOTIFY startColorChanged)
    Q_PROPERTY(QColor endColor MEMBER m_end WRITE setEndColor NOTIFY endColorChanged)
    Q_PROPERTY(bool diagonal MEMBER m_diagonal WRITE setDiagonal NOTIFY diagonalChanged)
    Q_PROPERTY(QColor borderColor MEMBER m_border WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(qreal borderWidth MEMBER m_borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
    Q_PROPERTY(QColor glowColor MEMBER m_glow WRITE setGlowColor NOTIFY glowColorChanged)
    Q_PROPERTY(qreal glowDiameter MEMBER m_glowDiameter WRITE setGlowDiameter NOTIFY glowDiameterChanged)
    Q_PROPERTY(qreal glowOverhang MEMBER m_glowOverhang WRITE setGlowOverhang NOTIFY glowOverhangChanged)
  public:
    using CachedTextureItem::CachedTextureItem;

    // The setters hand set() their field and signal. An equal value does nothing, while a new one
    // is stored before the signal goes out, so handlers already read it. Writing a field directly
    // would leave the old picture on screen.
    void setRadius(qreal v) { set(m_radius, v, &GradientPanel::radiusChanged); }
    void setStartColor(const QColor &v) { set(m_start, v, &GradientPanel::startColorChanged); }
    void setEndColor(const QColor &v) { set(m_end, v, &GradientPanel::endColorChanged); }
    void setDiagonal(bool v) { set(m_diagonal, v, &GradientPanel::diagonalChanged); }
    void setBorderColor(const QColor &v) { set(m_border, v, &GradientPanel::borderColorChanged); }
    void setBorderWidth(qreal v) { set(m_borderWidth, v, &GradientPanel::borderWidthChanged); }
    void setGlowColor(const QColor &v) { set(m_glow, v, &GradientPanel::glowColorChanged); }
    void setGlowDiameter(qreal v) { set(m_glowDiameter, v, &GradientPanel::glowDiameterChanged); }
    void setGlowOverhang(qreal v) { set(m_glowOverhang, v, &GradientPanel::glowOverhangChanged); }

  Q_SIGNALS:
    void radiusChanged();
    void startColorChanged();
    void endColorChanged();
    void diagonalChanged();
    void borderColorChanged();
    void borderWidthChanged();
    void glowColorChanged();
    void glowDiameterChanged();
    void glowOverhangChanged();

  protected:
    void paintContent(QPainter &painter) const override;

  private:
    qreal m_radius = 0;
    // With both colours transparent and no border or glow, a panel shows nothing until it is given
    // settings.
    QColor m_start = Qt::transparent;
    QColor m_end = Qt::transparent;
    bool m_diagonal = true;
    QColor m_border = Qt::transparent;
    // Zero leaves the border out, as does a fully transparent border colour.
    qreal m_borderWidth = 0;
    QColor m_glow = Qt::transparent;
    // The glow needs a diameter above zero and a colour with some alpha.
    qreal m_glowDiameter = 0;
    // How far the glow's box reaches past the top and right edges. In a panel 300 wide, a diameter
    // of 100 and an overhang of 20 put it at x 220 to 320 and y -20 to 80; what lies outside the
    // panel is clipped away.
    qreal m_glowOverhang = 0;
};

} // namespace pw
