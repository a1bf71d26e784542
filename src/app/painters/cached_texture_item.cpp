#include "cached_texture_item.h"

#include <QPainter>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

namespace pw {

QImage paintToImage(const QRectF &rect, qreal dpr, const std::function<void(QPainter &)> &content)
{
    const QSize px(int(std::ceil(rect.width() * dpr)), int(std::ceil(rect.height() * dpr)));
    if (px.isEmpty())
        return {};
    // Scaled by the painter, not through the image's pixel ratio: below a
    // ratio of 1 text would be drawn at its full size and cut off.
    QImage image = paintedPicture(px, QImage::Format_ARGB32_Premultiplied, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(dpr, dpr);
        p.translate(-rect.topLeft());
        content(p);
    });
    image.setDevicePixelRatio(dpr);
    return image;
}

CachedTextureItem::CachedTextureItem(QQuickItem *parent) : DrawnItem(parent) {}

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
    m_paintedScale = paintsAtShownSize() ? shownScale() : 1;
    QImage image = renderImage(window()->effectiveDevicePixelRatio() * m_paintedScale);
    if (opaqueContent())
        image = std::move(image).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        delete old;
        return nullptr;
    }
    m_dirty = false;
    return pictureNode(old, image, rect, QQuickWindow::TextureCanUseAtlas);
}

void CachedTextureItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    DrawnItem::itemChange(change, data);
    if (change == ItemParentHasChanged && paintsAtShownSize())
        watchAncestors();
}

qreal CachedTextureItem::shownScale() const
{
    qreal s = 1;
    for (const QQuickItem *item = this; item; item = item->parentItem())
        s *= std::abs(item->scale());
    // A vanished item keeps its last picture; an absurd scale is bounded.
    return s > 0 ? std::clamp(s, 0.125, 8.0) : m_paintedScale;
}

void CachedTextureItem::watchAncestors()
{
    for (const QMetaObject::Connection &c : std::as_const(m_ancestorWatch))
        disconnect(c);
    m_ancestorWatch.clear();
    for (QQuickItem *item = this; item; item = item->parentItem()) {
        m_ancestorWatch << connect(item, &QQuickItem::scaleChanged, this, &CachedTextureItem::shownScaleMayHaveChanged);
        if (item != this)
            m_ancestorWatch << connect(item, &QQuickItem::parentChanged, this, &CachedTextureItem::watchAncestors);
    }
    shownScaleMayHaveChanged();
}

void CachedTextureItem::shownScaleMayHaveChanged()
{
    // Painted again only for a visible change of size, not for every step
    // of a scale animation's last pixel.
    if (std::abs(shownScale() - m_paintedScale) > 0.01)
        invalidate();
}

} // namespace pw
