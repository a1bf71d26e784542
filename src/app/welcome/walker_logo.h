#pragma once

#include "painters/cached_texture_item.h"
#include "welcome_palette.h"

#include <QImage>
#include <memory>
#include <QPainterPath>
#include <QtQml/qqmlregistration.h>

namespace pw {

// The emblem: a gold-ringed navy disc with a wavy gold ground and a
// four-pointed star, drawn in design units of a 200 × 200 square and
// stretched to the canvas (separately in x and y).
class WalkerLogoPainter
{
  public:
    static constexpr QRgb lightGold = WelcomePalette::lightGoldRgb;
    static constexpr QRgb navy = 0xFF14213D;

    // The ground in design units: nine quadratic waves about y = 160 from
    // x = 8 to 188, closed down to y = 192.
    [[nodiscard]] static QPainterPath _groundPath();
    static void paint(QPainter &painter, const QSizeF &size);
};

// The whole logo for a size × size box: the optional gold shadow, the
// emblem, and the walker picture over it, tilted by −3°.
class WalkerLogoComposition
{
  public:
    // The walker's rectangle in design units and the point it turns about.
    static constexpr QRectF walkerRect{105, 15, 74, 149};
    static constexpr QPointF walkerPivot{105 + 74 * 0.954750, 15 + 149 * 0.924150};
    static constexpr double walkerTurnDegrees = -3.0;

    [[nodiscard]] static QRectF paintedArea(double size, bool glow);
    static void paint(QPainter &painter, double size, bool glow, const QImage &walker);
    // The bundled walker picture, loaded once and shared by the logos alive
    // at a time; the last of them to go releases it.
    [[nodiscard]] static std::shared_ptr<const QImage> walkerImage();
};

// `WalkerLogo { size: 56; glow: true }`: lays out as a size × size square;
// painted once per size into a cached texture.
class WalkerLogo : public pw::CachedTextureItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool glow READ glow WRITE setGlow NOTIFY glowChanged)
  public:
    explicit WalkerLogo(QQuickItem *parent = nullptr);

    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool glow() const { return m_glow; }
    void setGlow(bool glow);

  Q_SIGNALS:
    void sizeChanged();
    void glowChanged();

  protected:
    QRectF contentRect() const override;
    void paintContent(QPainter &painter) const override;

  private:
    qreal m_size = 56;
    bool m_glow = false;
    std::shared_ptr<const QImage> m_walker = WalkerLogoComposition::walkerImage();
};

} // namespace pw
