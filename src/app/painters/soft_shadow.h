#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace pw {

// A blurred shape of one colour, as a box shadow or a glow is drawn: the
// shape moved by `offset` and blurred by a Gaussian whose sigma follows the
// usual reading of a blur radius (sigma = 0.57735 × blur + 0.5).
class SoftShadow
{
  public:
    [[nodiscard]] static double sigmaForBlur(double blurRadius)
    {
        return blurRadius > 0 ? 0.57735 * blurRadius + 0.5 : 0;
    }
    // How far the blur reaches past the shape.
    [[nodiscard]] static double extent(double blurRadius) { return 3.0 * sigmaForBlur(blurRadius) + 1.0; }
    // The area a shadow of `shape` covers.
    [[nodiscard]] static QRectF bounds(const QRectF &shape, QPointF offset, double blurRadius)
    {
        const double e = extent(blurRadius);
        return shape.translated(offset).adjusted(-e, -e, e, e);
    }
    static void paint(QPainter &painter, const QPainterPath &shape, const QColor &color, QPointF offset,
                      double blurRadius);
    // Lets go of the blurred masks kept for the next shadow of the same shape
    // and blur (a screen's shadows that will not be drawn again); a shadow
    // drawn after it blurs its mask anew.
    static void dropKeptMasks();
};

} // namespace pw
