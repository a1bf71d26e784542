#pragma once

#include "mesh_item.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace pw {

// A soft shadow or glow of the item's box, laid under a card, a bar or a
// button: the box moved by the offset and blurred by a Gaussian (sigma as
// SoftShadow reads a blur radius). A blurred rectangle is the product of two
// blurred intervals, so it is drawn as a grid of coloured cells, dense where
// the strength changes and sparse elsewhere: no texture, no offscreen pass.
// A rounded box (a round button's shadow) is blurred row by row: each row,
// narrowed where the corners round off, blurred across exactly, the rows
// summed down the column with the Gaussian's weights, so the shadow keeps
// the box's shape.
class ShadowBox : public pw::MeshItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal blur MEMBER m_blur WRITE setBlur NOTIFY blurChanged)
    Q_PROPERTY(qreal offsetX MEMBER m_offsetX WRITE setOffsetX NOTIFY offsetXChanged)
    Q_PROPERTY(qreal offsetY MEMBER m_offsetY WRITE setOffsetY NOTIFY offsetYChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius WRITE setRadius NOTIFY radiusChanged)
  public:
    using MeshItem::MeshItem;

    void setColor(const QColor &c) { set(m_color, c, &ShadowBox::colorChanged); }
    void setBlur(qreal v) { set(m_blur, v, &ShadowBox::blurChanged); }
    void setOffsetX(qreal v) { set(m_offsetX, v, &ShadowBox::offsetXChanged); }
    void setOffsetY(qreal v) { set(m_offsetY, v, &ShadowBox::offsetYChanged); }
    void setRadius(qreal v) { set(m_radius, v, &ShadowBox::radiusChanged); }

    // The share of the colour at x for an interval [from, to] blurred by a
    // Gaussian of `sigma` (1 deep inside, ½ on an edge of a wide interval).
    [[nodiscard]] static double coverage(double x, double from, double to, double sigma);
    // The share of the colour at `p` for `box` with corners of `radius`
    // blurred by a Gaussian of `sigma`.
    [[nodiscard]] static double strength(QPointF p, const QRectF &box, double radius, double sigma);

  Q_SIGNALS:
    void colorChanged();
    void blurChanged();
    void offsetXChanged();
    void offsetYChanged();
    void radiusChanged();

  protected:
    void buildMesh(VertexMesh &mesh) const override;
    // A wide blur has no edge inside: half the pixels draw the same shadow.
    qreal pictureScale() const override { return m_blur >= 3 ? 0.5 : 1; }

  private:
    QColor m_color = Qt::black;
    qreal m_blur = 0;
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
    qreal m_radius = 0;
};

} // namespace pw
