#include "mesh_item.h"

#include <QPainter>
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

QImage MeshItem::picture(qreal scaleX, qreal scaleY, QRectF *rect) const
{
    // On whole pixels: the picture is shown 1:1, not stretched by a fraction.
    const QRectF area = width() > 0 && height() > 0 ? QRectF(paintedRect().toAlignedRect()) : QRectF();
    if (rect)
        *rect = area;
    const QSize px(int(std::ceil(area.width() * scaleX)), int(std::ceil(area.height() * scaleY)));
    if (area.isEmpty() || px.isEmpty())
        return {};
    return paintedPicture(px, QImage::Format_ARGB32_Premultiplied, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing, antialiasing());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(scaleX, scaleY);
        p.translate(-area.topLeft());
        paint(p);
    });
}

QSGNode *MeshItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (old && !m_dirty)
        return old;
    m_dirty = false;
    // The software scene graph draws no vertex colours: there the shapes are
    // painted into a picture, made again only when the item changes.
    if (drawsOnCpu(window())) {
        const qreal dpr = window()->effectiveDevicePixelRatio();
        const qreal coarse = pictureScale();
        // A coarser picture keeps a whole number of its pixels across the
        // painted area, so the field's edges stay on the item's.
        const QRectF area = QRectF(paintedRect().toAlignedRect());
        const qreal sx =
            coarse < 1 && area.width() > 0 ? std::max(1.0, std::ceil(area.width() * dpr * coarse)) / area.width() : dpr;
        const qreal sy = coarse < 1 && area.height() > 0
                             ? std::max(1.0, std::ceil(area.height() * dpr * coarse)) / area.height()
                             : dpr;
        QRectF rect;
        const QImage image = picture(sx, sy, &rect);
        if (image.isNull()) {
            delete old;
            return nullptr;
        }
        return pictureNode(old, image, rect);
    }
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
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node)
        node = new QSGGeometryNode;
    mesh.upload(node);
    return node;
}

} // namespace pw
