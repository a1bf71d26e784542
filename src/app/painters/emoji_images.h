#pragma once

#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QSizeF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pw {

// Colour emoji drawn once per text and size and kept as pictures.
//
// Laid out as text, a colour-emoji glyph has its bitmap decoded again at
// every layout (the text engine keeps no metrics for a colour-bitmap face),
// which made each card icon cost a few PNG decodes whenever a screen was
// built. A picture is drawn once from the same face at the same size.
class EmojiPainter
{
  public:
    // The family the pictures are drawn from.
    static QString family();
    // The box a Text of this emoji at this pixel size would take: its
    // advance by the font's height.
    static QSizeF boxSize(const QString &text, int pixelSize);
    // The emoji centred in its box, `scale` device pixels per unit; kept for
    // the rest of the run (a handful of icons).
    static QImage picture(const QString &text, int pixelSize, qreal scale);
};

// Hands QML the pictures: EmojiImages.source(text, px) is an
// "image://emoji/…" address, served by the image provider that whoever makes
// the engine adds to it (addProviderTo) before loading QML.
class EmojiImages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    Q_INVOKABLE QSizeF boxSize(const QString &text, int pixelSize) const
    {
        return EmojiPainter::boxSize(text, pixelSize);
    }
    Q_INVOKABLE QUrl source(const QString &text, int pixelSize) const { return sourceOf(text, pixelSize); }
    // The picture's size in pixels at `scale` pixels per unit.
    Q_INVOKABLE QSize pixels(const QString &text, int pixelSize, qreal scale) const
    {
        return pixelsOf(text, pixelSize, scale);
    }

    static QUrl sourceOf(const QString &text, int pixelSize);
    static QSize pixelsOf(const QString &text, int pixelSize, qreal scale);

    // "image://emoji/<px>/<text, percent-encoded>" back to its parts.
    static bool parseId(const QString &id, QString *text, int *pixelSize);

    // Adds the provider of the "image://emoji/…" pictures to `engine`.
    static void addProviderTo(QQmlEngine &engine);
};

class EmojiImageProvider final : public QQuickImageProvider
{
  public:
    EmojiImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace pw
