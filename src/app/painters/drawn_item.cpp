/*
 * Paints pictures into plain memory and turns them into scene-graph texture nodes, for items that
 * keep a picture until it goes stale. A new size or a changed setting ends in invalidate(), which
 * sets m_dirty and asks for a frame. The subclass's updatePaintNode() then makes the picture,
 * clears the flag itself and shows the result through pictureNode().
 */
#include "drawn_item.h"

#include <QPainter>
#include <QSGSimpleTextureNode>
#include <cstdlib>

namespace pw {

QImage paintedPicture(QSize size, QImage::Format format, const std::function<void(QPainter &)> &paint)
{
    if (size.isEmpty())
        return {};
    // Painted through a second QImage over the same pixels: the engine goes
    // with it, and the returned picture owns the pixels.
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to whole 32-bit words: 3 pixels of 8 bits give (24 + 31) / 32 * 4 = 4 bytes.
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    auto *pixels = static_cast<uchar *>(std::calloc(size_t(bytesPerLine) * size_t(size.height()), 1));
    if (!pixels)
        return {};
    {
        QImage canvas(pixels, size.width(), size.height(), bytesPerLine, format);
        QPainter painter(&canvas);
        paint(painter);
    }
    return QImage(
        pixels, size.width(), size.height(), bytesPerLine, format, [](void *p) { std::free(p); }, pixels);
}

DrawnItem::DrawnItem(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void DrawnItem::invalidate()
{
    m_dirty = true;
    update();
}

void DrawnItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone keeps the picture.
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
    // The window must exist by now; CachedTextureItem returns before this call when it has none.
    node->setTexture(window()->createTextureFromImage(picture, options));
    node->setRect(rect);
    return node;
}

} // namespace pw
