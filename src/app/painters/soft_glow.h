#pragma once

#include "mesh_item.h"

#include <QColor>

namespace pw {

// A soft glow round the item's box, as laid under a card. It is the box
// blurred outwards: along each side the strength (times the colour's alpha)
// at a distance s inside the glow's outer edge, which lies glowRadius +
// cornerRadius past the box, is m², where m rises linearly from 0 to 1 while
// smoothstep(0, L, s) goes from spread / 2 to 1 − spread / 2, and
// L = (1 − spread)² × glowRadius + 2 × cornerRadius. The glow's corners are
// rounded over the same length. cornerRadius is clamped to half the box's
// shorter side plus glowRadius.
class SoftGlow : public pw::MeshItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal glowRadius MEMBER m_glowRadius WRITE setGlowRadius NOTIFY glowRadiusChanged)
    Q_PROPERTY(qreal spread MEMBER m_spread WRITE setSpread NOTIFY spreadChanged)
    Q_PROPERTY(qreal cornerRadius MEMBER m_cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
  public:
    using MeshItem::MeshItem;

    void setColor(const QColor &v) { set(m_color, v, &SoftGlow::colorChanged); }
    void setGlowRadius(qreal v) { set(m_glowRadius, v, &SoftGlow::glowRadiusChanged); }
    void setSpread(qreal v) { set(m_spread, v, &SoftGlow::spreadChanged); }
    void setCornerRadius(qreal v) { set(m_cornerRadius, v, &SoftGlow::cornerRadiusChanged); }

    // The strength (0…1, times the colour's alpha) at `s` inside the outer
    // edge, for a falloff `length` L long.
    [[nodiscard]] static double strength(double s, double length, double spread);

  Q_SIGNALS:
    void colorChanged();
    void glowRadiusChanged();
    void spreadChanged();
    void cornerRadiusChanged();

  protected:
    void buildMesh(VertexMesh &mesh) const override;
    // A wide falloff has no edge inside: half the pixels draw the same glow.
    qreal pictureScale() const override { return m_glowRadius >= 3 ? 0.5 : 1; }

  private:
    QColor m_color = Qt::white;
    qreal m_glowRadius = 0;
    qreal m_spread = 0;
    qreal m_cornerRadius = 0;
};

} // namespace pw
