#pragma once

#include "painters/mesh_item.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace pw {

// The welcome screen's backdrop: a vertical gradient of opaque night tones
// with a faint gold glow rising from just below the bottom edge. Drawn as
// a mesh of coloured cells (no window-sized texture), or painted as the
// two gradients into a coarse picture on the software scene graph, made
// again only when the size changes.
class NightBackground : public pw::MeshItem
{
    Q_OBJECT
    QML_ELEMENT
  public:
    static constexpr QRgb top = 0xFF120D08;
    static constexpr QRgb middle = 0xFF171008; // at 40 %
    static constexpr QRgb bottom = 0xFF1A110A;
    static constexpr QRgb glow = 0x1AE6B87D;

    using MeshItem::MeshItem;

    // The backdrop's colour at a point of a box of `size`: the gradient, with
    // the glow (centred half a height below the middle plus 1.05 half-heights,
    // radius 0.9 × the shorter side, fading linearly to its rim) over it.
    [[nodiscard]] static QColor colourAt(QPointF p, const QSizeF &size);

  protected:
    void buildMesh(VertexMesh &mesh) const override;
    void paint(QPainter &painter) const override;
    // Colours linear within cells some 40 px wide: a quarter of the pixels
    // draw the same window-sized field.
    qreal pictureScale() const override { return 0.25; }
};

} // namespace pw
