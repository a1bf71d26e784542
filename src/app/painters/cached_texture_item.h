#pragma once

#include "drawn_item.h"

#include <QImage>

class QPainter;

namespace pw {

// An item whose picture is painted once into a texture and kept until its
// size changes or a subclass says the picture changed. The picture may reach
// past the item's box (shadows, glows), as given by contentRect().
class CachedTextureItem : public pw::DrawnItem
{
    Q_OBJECT
    QML_ANONYMOUS
  public:
    explicit CachedTextureItem(QQuickItem *parent = nullptr);

    // The picture as it is cached, for tests and snapshots.
    [[nodiscard]] QImage renderImage(qreal dpr = 1.0) const;

  protected:
    // The area painted, in item coordinates; the item's box by default.
    [[nodiscard]] virtual QRectF contentRect() const { return boundingRect(); }
    // Paints in item coordinates.
    virtual void paintContent(QPainter &painter) const = 0;
    // True when the picture covers its whole area without transparency: the
    // texture then has no alpha channel and is drawn without blending.
    [[nodiscard]] virtual bool opaqueContent() const { return false; }
    // True when the picture is painted at the size the item is shown at, its
    // ancestors' scales included, instead of at its own size: text, whose
    // thin strokes break up when its picture is scaled down on the way to
    // the screen (a plain scaled drawing on the software scene graph).
    [[nodiscard]] virtual bool paintsAtShownSize() const { return false; }

    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

  private:
    // The product of the scales of the item and its ancestors.
    [[nodiscard]] qreal shownScale() const;
    // Follows the scale and the parent of every ancestor.
    void watchAncestors();
    void shownScaleMayHaveChanged();

    QList<QMetaObject::Connection> m_ancestorWatch;
    qreal m_paintedScale = 1;
};

// Paints `content(painter)` into a premultiplied image covering `rect` of
// the painter's coordinates, with the device pixel ratio given.
[[nodiscard]] QImage paintToImage(const QRectF &rect, qreal dpr, const std::function<void(QPainter &)> &content);

} // namespace pw
