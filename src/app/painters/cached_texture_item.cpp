#include "cached_texture_item.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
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
    auto *node = static_cast<QSGSimpleTextureNode *>(old);
    const QRectF rect = contentRect();
    if (rect.isEmpty() || !window()) {
        delete node;
        m_dirty = true;
        return nullptr;
    }
    if (node && !m_dirty)
        return node;
    QImage image = renderImage(window()->effectiveDevicePixelRatio());
    if (opaqueContent())
        image = std::move(image).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new QSGSimpleTextureNode;
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    node->setTexture(window()->createTextureFromImage(image, QQuickWindow::TextureCanUseAtlas));
    node->setRect(rect);
    m_dirty = false;
    return node;
}

} // namespace pw
