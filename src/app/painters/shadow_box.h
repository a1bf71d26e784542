#pragma once

#include "cached_texture_item.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace pw {

// A soft shadow or glow of the item's rounded box (or circle), laid under a
// card, a bar or a button. Reaches past the box by the blur; painted once
// per size and setting.
class ShadowBox : public pw::CachedTextureItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal blur MEMBER m_blur WRITE setBlur NOTIFY blurChanged)
    Q_PROPERTY(qreal offsetX MEMBER m_offsetX WRITE setOffsetX NOTIFY offsetXChanged)
    Q_PROPERTY(qreal offsetY MEMBER m_offsetY WRITE setOffsetY NOTIFY offsetYChanged)
    Q_PROPERTY(qreal radius MEMBER m_radius WRITE setRadius NOTIFY radiusChanged)
public:
    using CachedTextureItem::CachedTextureItem;

    void setColor(const QColor &c) { set(m_color, c, &ShadowBox::colorChanged); }
    void setBlur(qreal v) { set(m_blur, v, &ShadowBox::blurChanged); }
    void setOffsetX(qreal v) { set(m_offsetX, v, &ShadowBox::offsetXChanged); }
    void setOffsetY(qreal v) { set(m_offsetY, v, &ShadowBox::offsetYChanged); }
    void setRadius(qreal v) { set(m_radius, v, &ShadowBox::radiusChanged); }

Q_SIGNALS:
    void colorChanged();
    void blurChanged();
    void offsetXChanged();
    void offsetYChanged();
    void radiusChanged();

protected:
    QRectF contentRect() const override;
    void paintContent(QPainter &painter) const override;

private:
    QColor m_color = Qt::black;
    qreal m_blur = 0;
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
    qreal m_radius = 0;
};

} // namespace pw
