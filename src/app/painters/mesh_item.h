#pragma once

#include "drawn_item.h"
#include "vertex_mesh.h"

class QPainter;

namespace pw {

// An item drawn as one vertex-coloured mesh (see VertexMesh) where the scene
// graph has vertex colours, and as the same shapes painted with QPainter
// into a cached picture on the software scene graph; either is made again
// only when the item's size or one of its settings changes (see DrawnItem).
// Subclasses build the mesh and paint the picture in item coordinates.
class MeshItem : public pw::DrawnItem
{
    Q_OBJECT
    QML_ANONYMOUS
  public:
    explicit MeshItem(QQuickItem *parent = nullptr);

    // Whether the window's scene graph is the software one, where the item
    // is painted into a picture instead.
    [[nodiscard]] static bool drawsOnCpu(const QQuickWindow *window);

    // The picture the software scene graph shows, painted at `scale` device
    // pixels per pixel across and down (for tests and snapshots); `rect`
    // gets the area it covers, in item coordinates. Null when there is
    // nothing to draw.
    [[nodiscard]] QImage picture(qreal scaleX, qreal scaleY, QRectF *rect = nullptr) const;

  protected:
    virtual void buildMesh(VertexMesh &mesh) const = 0;
    // The same shapes as the mesh, painted in item coordinates.
    virtual void paint(QPainter &painter) const = 0;
    // The area the shapes cover, in item coordinates (the item's box unless
    // they reach past it); empty when there is nothing to draw.
    [[nodiscard]] virtual QRectF paintedRect() const { return boundingRect(); }
    // How finely the picture is painted, in device pixels per pixel: a
    // smooth colour field with no edges inside can be painted coarser and
    // scaled up (filtered) without a visible change.
    [[nodiscard]] virtual qreal pictureScale() const { return 1; }

    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
};

} // namespace pw
