/*
 * Draws emoji with QPainter, keeps the results in one process-wide cache and serves them to QML as
 * images. sourceOf() packs the size and the text into an address; the engine passes the part after
 * the provider's name to requestImage(), which unpacks it with parseId(), works out a scale and
 * asks EmojiPainter::picture(). Boxes are cached apart from pictures, since one box serves all
 * scales.
 */
#include "emoji_images.h"

#include "drawn_item.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QQmlEngine>
#include <cmath>

namespace pw {

namespace {

const QString kProvider = QStringLiteral("emoji");

QFont emojiFont(int pixelSize)
{
    QFont f(EmojiPainter::family());
    f.setPixelSize(qMax(1, pixelSize));
    return f;
}

struct Cache
{
    // Guards both hashes, and is held only while they are read or filled or a box is measured, not
    // while a picture is painted.
    QMutex lock;
    QHash<QString, QSizeF> boxes;
    QHash<QString, QImage> pictures;
};

Cache &cache()
{
    // Built at the first call; the language makes this initialisation happen once even when
    // threads race for it.
    static Cache c;
    return c;
}

// The size comes first and is all digits, so the first slash ends it whatever the text holds:
// "24/" and then the text.
QString key(const QString &text, int pixelSize) { return QString::number(pixelSize) + QLatin1Char('/') + text; }

} // namespace

QString EmojiPainter::family() { return QStringLiteral("Noto Color Emoji"); }

QSizeF EmojiPainter::boxSize(const QString &text, int pixelSize)
{
    if (text.isEmpty())
        return {};
    Cache &c = cache();
    const QString k = key(text, pixelSize);
    // Held through the measuring too, so a box is measured by one thread at a time.
    QMutexLocker locker(&c.lock);
    if (const auto it = c.boxes.constFind(k); it != c.boxes.constEnd())
        return *it;
    const QFontMetricsF fm(emojiFont(pixelSize));
    const QSizeF box(fm.horizontalAdvance(text), fm.height());
    c.boxes.insert(k, box);
    return box;
}

QImage EmojiPainter::picture(const QString &text, int pixelSize, qreal scale)
{
    const QSizeF box = boxSize(text, pixelSize);
    if (box.isEmpty() || scale <= 0)
        return {};
    Cache &c = cache();
    // The scale is written with six significant digits, so scales that differ only beyond those
    // share a picture.
    const QString k = key(text, pixelSize) + QLatin1Char('@') + QString::number(scale);
    {
        // The lock is let go before painting: pixelsOf() below calls boxSize(), which takes the
        // same non-recursive mutex and would deadlock. Two threads may therefore paint the same
        // picture at once; the later insert replaces an equal one.
        QMutexLocker locker(&c.lock);
        if (const auto it = c.pictures.constFind(k); it != c.pictures.constEnd())
            return *it;
    }
    // Kept in the cache: painted without keeping a paint engine.
    const QImage image = paintedPicture(EmojiImages::pixelsOf(text, pixelSize, scale),
                                        QImage::Format_ARGB32_Premultiplied, [&](QPainter &p) {
                                            p.setRenderHint(QPainter::SmoothPixmapTransform);
                                            p.scale(scale, scale);
                                            p.setFont(emojiFont(pixelSize));
                                            p.drawText(QRectF(QPointF(0, 0), box), Qt::AlignCenter, text);
                                        });
    QMutexLocker locker(&c.lock);
    c.pictures.insert(k, image);
    return image;
}

void EmojiImages::addProviderTo(QQmlEngine &engine)
{
    // The engine owns the provider.
    if (!engine.imageProvider(kProvider))
        engine.addImageProvider(kProvider, new EmojiImageProvider);
}

QUrl EmojiImages::sourceOf(const QString &text, int pixelSize)
{
    if (text.isEmpty())
        return {};
    return QUrl(QStringLiteral("image://") + kProvider + QLatin1Char('/') + QString::number(pixelSize) +
                QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(text)));
}

QSize EmojiImages::pixelsOf(const QString &text, int pixelSize, qreal scale)
{
    // Rounded up so that no edge is cut: a box of 28.2 by 33 at scale 1.5 is 42.3 by 49.5, hence
    // 43 by 50 pixels.
    const QSizeF box = EmojiPainter::boxSize(text, pixelSize) * scale;
    return {int(std::ceil(box.width())), int(std::ceil(box.height()))};
}

bool EmojiImages::parseId(const QString &id, QString *text, int *pixelSize)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    // A slash at position 0 means the size is missing, and -1 means there is no slash at all.
    if (slash <= 0)
        return false;
    bool ok = false;
    const int px = id.left(slash).toInt(&ok);
    if (!ok || px <= 0)
        return false;
    *pixelSize = px;
    // The image engine may hand the address over decoded or still encoded.
    *text = QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8());
    return !text->isEmpty();
}

QImage EmojiImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QString text;
    int pixelSize = 0;
    if (!EmojiImages::parseId(id, &text, &pixelSize))
        return {};
    // Only the requested width sets the scale: a box 30 wide asked for at 60 gives 2. Without a
    // requested width the picture is made at scale 1.
    const QSizeF box = EmojiPainter::boxSize(text, pixelSize);
    // The asked-for width in device pixels over the box's: the screen's scale.
    const qreal scale = requestedSize.width() > 0 && box.width() > 0 ? requestedSize.width() / box.width() : 1.0;
    const QImage image = EmojiPainter::picture(text, pixelSize, scale);
    if (size)
        *size = image.size();
    return image;
}

} // namespace pw
