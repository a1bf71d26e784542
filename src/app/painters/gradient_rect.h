#pragma once

#include "mesh_item.h"

#include <QColor>

namespace pw {

// A rounded box filled with a two-colour gradient, from the top-left corner
// to the bottom-right one (`diagonal`) or from left to right, with an
// optional border drawn inside its edge. Smooth edges without multisampling
// or an offscreen layer.
//
// Painted, the gradient runs along the same line (a linear gradient from the
// start corner to the end one) and the border is the band between the box
// and the box moved in by its width.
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
  public:
    using MeshItem::MeshItem;

    void setRadius(qreal v) { set(m_radius, v, &GradientRect::radiusChanged); }
    void setFrom(const QColor &v) { set(m_from, v, &GradientRect::fromChanged); }
    void setTo(const QColor &v) { set(m_to, v, &GradientRect::toChanged); }
    void setDiagonal(bool v) { set(m_diagonal, v, &GradientRect::diagonalChanged); }
    void setBorderColor(const QColor &v) { set(m_borderColor, v, &GradientRect::borderColorChanged); }
    void setBorderWidth(qreal v) { set(m_borderWidth, v, &GradientRect::borderWidthChanged); }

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

  protected:
    void buildMesh(VertexMesh &mesh) const override;
    void paint(QPainter &painter) const override;

  private:
    qreal m_radius = 0;
    QColor m_from = Qt::white;
    QColor m_to = Qt::white;
    bool m_diagonal = true;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
};

} // namespace pw
