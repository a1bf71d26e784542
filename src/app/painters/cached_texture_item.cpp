#include "cached_texture_item.h"

#include <QPainter>
#include <QQuickWindow>
#include <cmath>

namespace pw {

QImage paintToImage(const QRectF &rect, qreal dpr, const std::function<void(QPainter &)> &content)
{
    const QSize px(int(std::ceil(rect.width() * dpr)), int(std::ceil(rect.height() * dpr)));
    if (px.isEmpty())
        return {};
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(-rect.topLeft());
    content(p);
    return image;
}

CachedTextureItem::CachedTextureItem(QQuickItem *parent)
    : DrawnItem(parent)
{
}

QImage CachedTextureItem::renderImage(qreal dpr) const
{
    return paintToImage(contentRect(), dpr, [this](QPainter &p) { paintContent(p); });
}

QSGNode *CachedTextureItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const QRectF rect = contentRect();
    if (rect.isEmpty() || !window()) {
        delete old;
        m_dirty = true;
        return nullptr;
    }
    if (old && !m_dirty)
        return old;
    QImage image = renderImage(window()->effectiveDevicePixelRatio());
    if (opaqueContent())
        image = std::move(image).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        delete old;
        return nullptr;
    }
    m_dirty = false;
    return pictureNode(old, image, rect, QQuickWindow::TextureCanUseAtlas);
}

} // namespace pw
