#pragma once

#include "mesh_item.h"
#include "shadow.h"

#include <QColor>
#include <optional>

namespace pw {

// A rounded box filled with a two-colour gradient, from the top-left corner
// to the bottom-right one (`diagonal`) or from left to right, with an
// optional border drawn inside its edge. Smooth edges without multisampling
// or an offscreen layer.
//
// Painted, the gradient runs along the same line (a linear gradient from the
// start corner to the end one) and the border is the band between the box
// and the box moved in by its width.
//
// Given a `shadowColor` with some alpha it casts a shadow of its own, drawn
// as a Shadow under it with the same radius would be (grown by `shadowSpread`,
// moved down by `shadowOffsetY`, blurred by `shadowBlur`). Drawn by the box
// itself, the shadow and the box share one mesh, and on the software scene
// graph one picture instead of two of almost the same size.
class GradientRect : public pw::MeshItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius MEMBER m_radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor from MEMBER m_from WRITE setFrom NOTIFY fromChanged)
    Q_PROPERTY(QColor to MEMBER m_to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(bool diagonal MEMBER m_diagonal WRITE setDiagonal NOTIFY diagonalChanged)
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(qreal borderWidth MEMBER m_borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
    Q_PROPERTY(QColor shadowColor MEMBER m_shadowColor WRITE setShadowColor NOTIFY shadowColorChanged)
    Q_PROPERTY(qreal shadowBlur MEMBER m_shadowBlur WRITE setShadowBlur NOTIFY shadowBlurChanged)
    Q_PROPERTY(qreal shadowOffsetY MEMBER m_shadowOffsetY WRITE setShadowOffsetY NOTIFY shadowOffsetYChanged)
    Q_PROPERTY(qreal shadowSpread MEMBER m_shadowSpread WRITE setShadowSpread NOTIFY shadowSpreadChanged)
  public:
    using MeshItem::MeshItem;

    void setRadius(qreal v) { set(m_radius, v, &GradientRect::radiusChanged); }
    void setFrom(const QColor &v) { set(m_from, v, &GradientRect::fromChanged); }
    void setTo(const QColor &v) { set(m_to, v, &GradientRect::toChanged); }
    void setDiagonal(bool v) { set(m_diagonal, v, &GradientRect::diagonalChanged); }
    void setBorderColor(const QColor &v) { set(m_borderColor, v, &GradientRect::borderColorChanged); }
    void setBorderWidth(qreal v) { set(m_borderWidth, v, &GradientRect::borderWidthChanged); }
    void setShadowColor(const QColor &v) { set(m_shadowColor, v, &GradientRect::shadowColorChanged); }
    void setShadowBlur(qreal v) { set(m_shadowBlur, v, &GradientRect::shadowBlurChanged); }
    void setShadowOffsetY(qreal v) { set(m_shadowOffsetY, v, &GradientRect::shadowOffsetYChanged); }
    void setShadowSpread(qreal v) { set(m_shadowSpread, v, &GradientRect::shadowSpreadChanged); }

    // The gradient's colour at a point of a box of `size`: the point's
    // projection on the line from the start corner to the end one.
    [[nodiscard]] static QColor colourAt(QPointF p, const QSizeF &size, const QColor &from, const QColor &to,
                                         bool diagonal);

  Q_SIGNALS:
    void radiusChanged();
    void fromChanged();
    void toChanged();
    void diagonalChanged();
    void borderColorChanged();
    void borderWidthChanged();
    void shadowColorChanged();
    void shadowBlurChanged();
    void shadowOffsetYChanged();
    void shadowSpreadChanged();

  protected:
    void buildMesh(VertexMesh &mesh) const override;
    void paint(QPainter &painter) const override;
    QRectF paintedRect() const override;

  private:
    qreal m_radius = 0;
    QColor m_from = Qt::white;
    QColor m_to = Qt::white;
    bool m_diagonal = true;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    QColor m_shadowColor = Qt::transparent;
    qreal m_shadowBlur = 0;
    qreal m_shadowOffsetY = 0;
    qreal m_shadowSpread = 0;

    // The shadow's one box, none while its colour is transparent.
    [[nodiscard]] std::optional<Shadow::Layer> shadowLayer() const;
};

} // namespace pw
