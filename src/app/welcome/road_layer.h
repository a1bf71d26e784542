#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace pw {

// `RoadLayer { value: v }`: the road painter's picture for the item's box.
// The parts that never move (surface, edge line) sit in one texture made per
// size; the dashes are one strip texture slid along a clip, and each lamp is
// a halo and a core texture under an opacity set to its pulse. A new value
// therefore changes one transform and six opacities, and repaints nothing.
// The road reaches past the box (340 wide at its base) and is not clipped to it.
class RoadLayer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
  public:
    explicit RoadLayer(QQuickItem *parent = nullptr);

    qreal value() const { return m_value; }
    void setValue(qreal value);

  Q_SIGNALS:
    void valueChanged();

  protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

  private:
    qreal m_value = 0;
    bool m_layoutDirty = true;
};

} // namespace pw
