#include "road_layer.h"

#include "painters/cached_texture_item.h"
#include "road_painter.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGClipNode>
#include <QSGOpacityNode>
#include <QSGSimpleTextureNode>
#include <QSGTransformNode>
#include <cmath>

namespace pw {

namespace {

// The node tree kept between frames; only the dash transform and the lamp
// opacities change per frame.
//
// The root is a transform node (always the identity), not a plain node: the
// software scene graph redraws a node whose opacity changed from the state it
// recorded for the node's parent, and it records that state only for
// transform, clip, opacity and root nodes. Under a plain node a lamp's new
// opacity would be drawn without the item's position, at the window's
// top-left corner.
class RoadNode : public QSGTransformNode
{
  public:
    QSGSimpleTextureNode *surface = nullptr;
    QSGTransformNode *dashShift = nullptr;
    struct LampNodes
    {
        QSGOpacityNode *opacity = nullptr;
        double phase = 0;
    };
    std::vector<LampNodes> lamps;
    RoadPainter::Geometry geometry{};
};

QSGSimpleTextureNode *textureNode(QQuickWindow *window, const QRectF &rect,
                                  const std::function<void(QPainter &)> &content)
{
    const QImage image = paintToImage(rect, window->effectiveDevicePixelRatio(), content);
    auto *node = new QSGSimpleTextureNode;
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    node->setTexture(window->createTextureFromImage(image, QQuickWindow::TextureCanUseAtlas));
    node->setRect(rect);
    return node;
}

} // namespace

RoadLayer::RoadLayer(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
}

void RoadLayer::setValue(qreal value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
    Q_EMIT valueChanged();
}

void RoadLayer::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_layoutDirty = true;
        update();
    }
}

QSGNode *RoadLayer::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *root = static_cast<RoadNode *>(old);
    const QSizeF size = this->size();
    if (size.isEmpty() || !window()) {
        delete root;
        m_layoutDirty = true;
        return nullptr;
    }
    if (!root || m_layoutDirty) {
        delete root;
        root = new RoadNode;
        QQuickWindow *win = window();
        const RoadPainter::Geometry g = RoadPainter::geometry(size);
        root->geometry = g;

        const QRectF surfaceRect = g.surface().boundingRect().adjusted(-2, -2, 2, 2);
        root->surface = textureNode(win, surfaceRect, [size](QPainter &p) { RoadPainter::paintSurface(p, size); });
        root->appendChildNode(root->surface);

        // The dashes: a strip long enough to cover the road from any start,
        // clipped to the road's length (the surface spans yT…yB at its centre).
        auto *clip = new QSGClipNode;
        clip->setIsRectangular(true);
        clip->setClipRect(QRectF(g.cx - 2, g.yT, 4, g.yB - g.yT));
        root->dashShift = new QSGTransformNode;
        const int dashes = int(std::ceil((g.yB - g.yT + RoadPainter::dashStep) / RoadPainter::dashStep)) + 1;
        const QRectF stripRect(g.cx - 2, 0, 4, dashes * RoadPainter::dashStep);
        const double cx = g.cx;
        root->dashShift->appendChildNode(textureNode(win, stripRect, [dashes, cx](QPainter &p) {
            for (int i = 0; i < dashes; ++i)
                p.fillRect(QRectF(cx - RoadPainter::dashWidth / 2, i * RoadPainter::dashStep, RoadPainter::dashWidth,
                                  RoadPainter::dashLength),
                           QColor::fromRgba(RoadPainter::dashRgb));
        }));
        clip->appendChildNode(root->dashShift);
        root->appendChildNode(clip);

        // Each lamp drawn at full brightness once; its pulse is the opacity.
        for (const RoadPainter::Lamp &lamp : RoadPainter::lamps) {
            const QPointF c = g.lampCentre(lamp);
            if (!RoadPainter::lampShown(c, size))
                continue;
            const double r = 3 * lamp.scale;
            auto *opacity = new QSGOpacityNode;
            const QRectF haloRect(c.x() - 6 * r - 1, c.y() - 6 * r - 1, 12 * r + 2, 12 * r + 2);
            opacity->appendChildNode(textureNode(
                win, haloRect, [c, lamp](QPainter &p) { RoadPainter::paintLampHalo(p, c, lamp.scale, 1.0); }));
            const QRectF coreRect(c.x() - r - 1, c.y() - r - 1, 2 * r + 2, 2 * r + 2);
            opacity->appendChildNode(textureNode(
                win, coreRect, [c, lamp](QPainter &p) { RoadPainter::paintLampCore(p, c, lamp.scale, 1.0); }));
            root->appendChildNode(opacity);
            root->lamps.push_back({opacity, lamp.phase});
        }
        m_layoutDirty = false;
    }

    const double t = RoadPainter::seconds(m_value);
    QMatrix4x4 shift;
    shift.translate(0, float(RoadPainter::dashStart(root->geometry, t)));
    root->dashShift->setMatrix(shift);
    for (const RoadNode::LampNodes &lamp : root->lamps)
        lamp.opacity->setOpacity(RoadPainter::pulse(t, lamp.phase));
    return root;
}

} // namespace pw
