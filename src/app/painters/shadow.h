#pragma once

#include "mesh_item.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace pw {

// The one shadow of the app: the item's box (its corners rounded by
// `radius`, by default the radius of the item it sits in, so a shadow in a
// control's background takes the control's shape: a round button's is a
// circle),
// grown by `spread` on every side, moved by the offset and blurred by a
// Gaussian (sigma as SoftShadow reads a blur radius; blur 0 draws the box
// itself with a smooth edge). Laid under a card, a bar or a button, or, in a
// light colour, as a glow.
//
// Given an `elevation` (0 or more; none by default) it draws the Material
// style's elevation shadow instead, nothing at 0 (colour, blur, offset and
// spread are then the guidelines'):
// three boxes with the guidelines' offsets, blurs and spreads, as the style's
// own effect would, which the software scene graph cannot draw (a shader)
// and which costs two offscreen layers per control elsewhere:
//     background.layer.enabled: false
//     Shadow { parent: control.background; anchors.fill: parent; z: -1
//              elevation: control.Material.elevation }
// (a button: `control.enabled ? control.Material.elevation : 0`, as the style
// draws no shadow under a disabled one). Not inside a Menu (its children
// become entries): give the menu a background of its own.
//
// On OpenGL a mesh: a grid of coloured cells, dense where the strength bends
// and sparse elsewhere (a blurred rectangle is the product of two blurred
// intervals; a rounded one is blurred row by row, each row narrowed where
// the corners round off, so the shadow keeps the box's shape). On the
// software scene graph the box painted and blurred into a cached picture.
class Shadow : public pw::MeshItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal blur MEMBER m_blur WRITE setBlur NOTIFY blurChanged)
    Q_PROPERTY(qreal offsetX MEMBER m_offsetX WRITE setOffsetX NOTIFY offsetXChanged)
    Q_PROPERTY(qreal offsetY MEMBER m_offsetY WRITE setOffsetY NOTIFY offsetYChanged)
    Q_PROPERTY(qreal spread MEMBER m_spread WRITE setSpread NOTIFY spreadChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(int elevation MEMBER m_elevation WRITE setElevation NOTIFY elevationChanged)
  public:
    using MeshItem::MeshItem;

    void setColor(const QColor &c) { set(m_color, c, &Shadow::colorChanged); }
    void setBlur(qreal v) { set(m_blur, v, &Shadow::blurChanged); }
    void setOffsetX(qreal v) { set(m_offsetX, v, &Shadow::offsetXChanged); }
    void setOffsetY(qreal v) { set(m_offsetY, v, &Shadow::offsetYChanged); }
    void setSpread(qreal v) { set(m_spread, v, &Shadow::spreadChanged); }
    void setRadius(qreal v) { set(m_radius, v, &Shadow::radiusChanged); }
    // The corners' radius drawn: `radius`, or while it is negative (the
    // default) the radius of the parent item (0 if it has none).
    [[nodiscard]] qreal shapeRadius() const { return m_radius >= 0 ? m_radius : m_parentRadius; }
    void setElevation(int v) { set(m_elevation, v, &Shadow::elevationChanged); }

    // One blurred box of a shadow.
    struct Layer
    {
        QRectF box;
        double radius;
        double blur;
        QColor colour;
    };
    // The boxes drawn, bottom first.
    [[nodiscard]] std::vector<Layer> layers() const;
    // One box added to a mesh, and painted (both as this item draws its own).
    static void addLayer(VertexMesh &mesh, const Layer &layer);
    static void paintLayer(QPainter &painter, const Layer &layer);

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
    void spreadChanged();
    void radiusChanged();
    void elevationChanged();

  protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void buildMesh(VertexMesh &mesh) const override;
    void paint(QPainter &painter) const override;
    QRectF paintedRect() const override;
    // A wide blur has no edge inside: half the pixels draw the same shadow.
    qreal pictureScale() const override;

  private Q_SLOTS:
    void followParentRadius();

  private:
    QColor m_color = Qt::black;
    qreal m_blur = 0;
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
    qreal m_spread = 0;
    qreal m_radius = -1;
    qreal m_parentRadius = 0;
    QMetaObject::Connection m_parentWatch;
    int m_elevation = -1;
};

} // namespace pw
