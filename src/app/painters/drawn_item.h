#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace pw {

// A picture of `size` in `format`, cleared to transparent (zero) and painted
// by `paint`. A QImage keeps the paint engine of its last painter (a few KB,
// with the tables of the last gradient drawn) for as long as it lives; a
// picture kept for showing carries none.
[[nodiscard]] QImage paintedPicture(QSize size, QImage::Format format, const std::function<void(QPainter &)> &paint);

// An item whose picture is made again only when its size or one of its
// settings changes (the base of the mesh and cached-texture items).
// Subclasses change settings through set(), which marks the picture stale
// and emits the setting's own signal (one per property, so a binding of one
// setting to another is no loop), and make the picture in updatePaintNode()
// when `m_dirty` says so.
class DrawnItem : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS
  public:
    explicit DrawnItem(QQuickItem *parent = nullptr);

  protected:
    template <typename T, typename Owner> void set(T &field, const T &value, void (Owner::*changed)())
    {
        if (field == value)
            return;
        field = value;
        settingChanged();
        invalidate();
        Q_EMIT(static_cast<Owner *>(this)->*changed)();
    }
    // Called by set() after a setting changed, before the picture is redone.
    virtual void settingChanged() {}
    // Marks the picture stale and asks for a frame.
    void invalidate();
    // Shows `picture` over `rect` (item coordinates) in `old`, a texture
    // node made by an earlier call, or in a new one (filtered; it owns its
    // texture, the previous one is released).
    [[nodiscard]] QSGNode *pictureNode(QSGNode *old, const QImage &picture, const QRectF &rect,
                                       QQuickWindow::CreateTextureOptions options = {}) const;

    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

    bool m_dirty = true;
};

} // namespace pw
