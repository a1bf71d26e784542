#pragma once

#include "cached_texture_item.h"

#include <QtQml/qqmlregistration.h>

namespace pw {

// The welcome screen's backdrop: the night colour, a vertical gradient over
// it, and a faint gold glow rising from just below the bottom edge. Painted
// once per size.
class NightBackground : public pw::CachedTextureItem {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr QRgb night = 0xFF0E0B07; // the night of the palette
    static constexpr QRgb top = 0xFF120D08;
    static constexpr QRgb middle = 0xFF171008; // at 40 %
    static constexpr QRgb bottom = 0xFF1A110A;
    static constexpr QRgb glow = 0x1AE6B87D;

    using CachedTextureItem::CachedTextureItem;
    static void paint(QPainter &painter, const QSizeF &size);

protected:
    void paintContent(QPainter &painter) const override { paint(painter, size()); }
    bool opaqueContent() const override { return true; }
};

} // namespace pw
