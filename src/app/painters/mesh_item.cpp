#include "mesh_item.h"

#include <QSGGeometryNode>

namespace pw {

MeshItem::MeshItem(QQuickItem *parent)
    : DrawnItem(parent)
{
    setAntialiasing(true);
}

QSGNode *MeshItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (node && !m_dirty)
        return node;
    m_dirty = false;
    // Built on the render thread while the GUI thread waits: the item's
    // settings are safe to read here. One mesh per thread, reused.
    thread_local VertexMesh mesh;
    mesh.clear();
    if (width() > 0 && height() > 0)
        buildMesh(mesh);
    if (mesh.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new QSGGeometryNode;
    mesh.upload(node);
    return node;
}

} // namespace pw
