#include "mesh_item.h"

#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRendererInterface>
#include <cmath>

namespace pw {

MeshItem::MeshItem(QQuickItem *parent) : DrawnItem(parent) { setAntialiasing(true); }

bool MeshItem::drawsOnCpu(const QQuickWindow *window)
{
    return window && window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

QSGNode *MeshItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (old && !m_dirty)
        return old;
    m_dirty = false;
    // Built on the render thread while the GUI thread waits: the item's
    // settings are safe to read here. One mesh per thread, reused.
    thread_local VertexMesh mesh;
    mesh.clear();
    if (width() > 0 && height() > 0)
        buildMesh(mesh);
    if (mesh.isEmpty()) {
        delete old;
        return nullptr;
    }
    // The software scene graph draws no vertex colours: there the mesh is
    // drawn into a picture, made again only when the mesh is.
    if (drawsOnCpu(window())) {
        QRectF rect;
        const qreal dpr = window()->effectiveDevicePixelRatio();
        const qreal coarse = pictureScale();
        // A coarser picture keeps a whole number of its pixels across the
        // item, so the field's edges stay on the item's.
        const qreal sx = coarse < 1 ? std::max(1.0, std::ceil(width() * dpr * coarse)) / width() : dpr;
        const qreal sy = coarse < 1 ? std::max(1.0, std::ceil(height() * dpr * coarse)) / height() : dpr;
        const QImage picture = mesh.rasterise(sx, sy, &rect);
        if (picture.isNull()) {
            delete old;
            return nullptr;
        }
        return pictureNode(old, picture, rect);
    }
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node)
        node = new QSGGeometryNode;
    mesh.upload(node);
    return node;
}

} // namespace pw
