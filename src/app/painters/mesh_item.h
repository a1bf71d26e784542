#pragma once

#include "drawn_item.h"
#include "vertex_mesh.h"

namespace pw {

// An item drawn as one vertex-coloured mesh (see VertexMesh), rebuilt only
// when its size or one of its settings changes (see DrawnItem). Subclasses
// build the mesh in item coordinates.
class MeshItem : public pw::DrawnItem
{
    Q_OBJECT
    QML_ANONYMOUS
  public:
    explicit MeshItem(QQuickItem *parent = nullptr);

    // Whether the window's scene graph is the software one, where meshes are
    // drawn into pictures on the CPU (see VertexMesh::rasterise).
    [[nodiscard]] static bool drawsOnCpu(const QQuickWindow *window);

  protected:
    virtual void buildMesh(VertexMesh &mesh) const = 0;
    // How finely the CPU picture is drawn, in device pixels per pixel: a
    // smooth colour field with no edges inside can be drawn coarser and
    // scaled up (filtered) without a visible change.
    [[nodiscard]] virtual qreal pictureScale() const { return 1; }

    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
};

} // namespace pw
