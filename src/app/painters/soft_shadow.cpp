#include "soft_shadow.h"

#include "drawn_item.h"

#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace pw {

namespace {

// One box blur pass of radius r over rows (horizontal) or columns, on an
// 8-bit alpha image, with edge pixels treated as transparent. Works on the
// image's bytes directly; the columns are run side by side, a row at a time,
// so the pass reads memory in order.
void boxBlur(QImage &img, int r, bool horizontal)
{
    if (r <= 0)
        return;
    const int w = img.width();
    const int h = img.height();
    const qsizetype stride = img.bytesPerLine();
    uchar *bits = img.bits();
    const int window = 2 * r + 1;
    if (horizontal) {
        std::vector<int> src(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y) {
            uchar *row = bits + y * stride;
            std::copy(row, row + w, src.begin());
            int sum = 0;
            for (int i = 0; i <= r && i < w; ++i)
                sum += src[size_t(i)];
            for (int i = 0; i < w; ++i) {
                row[i] = uchar((sum + window / 2) / window);
                const int out = i - r;
                const int in = i + r + 1;
                sum += (in < w ? src[size_t(in)] : 0) - (out >= 0 ? src[size_t(out)] : 0);
            }
        }
        return;
    }
    // Columns: a copy of the source rows and one running sum per column.
    std::vector<uchar> src(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        std::copy(bits + y * stride, bits + y * stride + w, src.begin() + qsizetype(y) * w);
    std::vector<int> sums(static_cast<size_t>(w), 0);
    for (int y = 0; y <= r && y < h; ++y) {
        const uchar *in = src.data() + qsizetype(y) * w;
        for (int x = 0; x < w; ++x)
            sums[size_t(x)] += in[x];
    }
    for (int y = 0; y < h; ++y) {
        uchar *row = bits + y * stride;
        for (int x = 0; x < w; ++x)
            row[x] = uchar((sums[size_t(x)] + window / 2) / window);
        const int out = y - r;
        const int in = y + r + 1;
        if (in < h) {
            const uchar *add = src.data() + qsizetype(in) * w;
            for (int x = 0; x < w; ++x)
                sums[size_t(x)] += add[x];
        }
        if (out >= 0) {
            const uchar *sub = src.data() + qsizetype(out) * w;
            for (int x = 0; x < w; ++x)
                sums[size_t(x)] -= sub[x];
        }
    }
}

// What a blurred mask depends on: the shape, where and how large it lands on
// the device, and the blur.
QByteArray maskKey(const QPainterPath &shape, const QTransform &toDevice, QPointF offset, double blurRadius)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << toDevice << offset << blurRadius << int(shape.fillRule()) << shape.elementCount();
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i);
        out << int(e.type) << e.x << e.y;
    }
    return key;
}

// Blurred masks kept for the next shadow of the same shape and blur: the
// cards of a page mostly share a size, whatever their colour. Bounded in
// bytes; the least recently used go first.
struct MaskCache
{
    QMutex lock;
    QCache<QByteArray, QImage> masks{1024}; // in KiB
};
MaskCache &maskCache()
{
    static MaskCache cache;
    return cache;
}

} // namespace

void SoftShadow::dropKeptMasks()
{
    MaskCache &cache = maskCache();
    QMutexLocker locked(&cache.lock);
    cache.masks.clear();
}

void SoftShadow::paint(QPainter &painter, const QPainterPath &shape, const QColor &color, QPointF offset,
                       double blurRadius)
{
    const double sigma = sigmaForBlur(blurRadius);
    if (sigma <= 0) {
        painter.fillPath(shape.translated(offset), color);
        return;
    }
    // Rendered at the scale the painter draws at (a picture's device pixel
    // ratio, or a coarse picture's fraction of it), so the mask has as many
    // pixels as the blur covers where it lands, and on whole device pixels,
    // so it lands 1:1 (a fractional position would be rounded, moving the
    // shadow by up to half a pixel).
    const QTransform toDevice = painter.deviceTransform();
    const qreal scale = std::clamp<qreal>(std::sqrt(std::abs(toDevice.determinant())), 0.25, 8.0);
    const QRect onDevice = toDevice.mapRect(bounds(shape.boundingRect(), offset, blurRadius)).toAlignedRect();
    const QRectF area = toDevice.inverted().mapRect(QRectF(onDevice));
    const QSize px = onDevice.size();
    if (px.isEmpty() || area.isEmpty())
        return;
    const QByteArray key = maskKey(shape, toDevice, offset, blurRadius);
    QImage mask;
    {
        MaskCache &cache = maskCache();
        QMutexLocker locked(&cache.lock);
        if (const QImage *kept = cache.masks.object(key))
            mask = *kept;
    }
    if (mask.isNull()) {
        // Kept in the cache: painted without keeping a paint engine.
        mask = paintedPicture(px, QImage::Format_Alpha8, [&](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(px.width() / area.width(), px.height() / area.height());
            p.translate(-area.topLeft() + offset);
            p.fillPath(shape, Qt::black);
        });
        // Three box passes approximate the Gaussian (sizes after W. Jarosz).
        const double s = sigma * scale;
        const int wIdeal = int(std::sqrt(12.0 * s * s / 3.0 + 1.0));
        int wl = wIdeal % 2 == 0 ? wIdeal - 1 : wIdeal;
        const int wu = wl + 2;
        const int m = int(std::lround((12.0 * s * s - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0)));
        for (int i = 0; i < 3; ++i) {
            const int r = ((i < m ? wl : wu) - 1) / 2;
            boxBlur(mask, r, true);
            boxBlur(mask, r, false);
        }
        const qsizetype kib = std::max<qsizetype>(1, mask.sizeInBytes() / 1024);
        MaskCache &cache = maskCache();
        QMutexLocker locked(&cache.lock);
        cache.masks.insert(key, new QImage(mask), kib);
    }
    QImage tinted(px, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    {
        QPainter p(&tinted);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    painter.drawImage(area, tinted);
}

} // namespace pw
