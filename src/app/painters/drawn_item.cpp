#include "drawn_item.h"

#include <QSGSimpleTextureNode>

namespace pw {

DrawnItem::DrawnItem(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void DrawnItem::invalidate()
{
    m_dirty = true;
    update();
}

void DrawnItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        invalidate();
}

QSGNode *DrawnItem::pictureNode(QSGNode *old, const QImage &picture, const QRectF &rect,
                                QQuickWindow::CreateTextureOptions options) const
{
    auto *node = static_cast<QSGSimpleTextureNode *>(old);
    if (!node) {
        node = new QSGSimpleTextureNode;
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    node->setTexture(window()->createTextureFromImage(picture, options));
    node->setRect(rect);
    return node;
}

} // namespace pw
