#pragma once

#include "cached_texture_item.h"

#include <QColor>
#include <QFont>
#include <QtQml/qqmlregistration.h>

namespace pw {

// Centred lines of text filled with a diagonal gradient (two or three stops) from the top-left to
// the bottom-right corner of the text box (the gradient replaces the colour).
// Lays out at its text's size; each line is `lineHeight` × the font size tall.
class GradientText : public pw::CachedTextureItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text MEMBER m_text WRITE setText NOTIFY changed)
    Q_PROPERTY(QString fontFamily MEMBER m_family WRITE setFontFamily NOTIFY changed)
    Q_PROPERTY(qreal pixelSize MEMBER m_pixelSize WRITE setPixelSize NOTIFY changed)
    Q_PROPERTY(qreal letterSpacing MEMBER m_letterSpacing WRITE setLetterSpacing NOTIFY changed)
    Q_PROPERTY(qreal lineHeight MEMBER m_lineHeight WRITE setLineHeight NOTIFY changed)
    Q_PROPERTY(QColor startColor MEMBER m_start WRITE setStartColor NOTIFY changed)
    Q_PROPERTY(QColor middleColor MEMBER m_middle WRITE setMiddleColor NOTIFY changed)
    Q_PROPERTY(qreal middleAt MEMBER m_middleAt WRITE setMiddleAt NOTIFY changed)
    Q_PROPERTY(QColor endColor MEMBER m_end WRITE setEndColor NOTIFY changed)
public:
    using CachedTextureItem::CachedTextureItem;

    void setText(const QString &v) { set(m_text, v); }
    void setFontFamily(const QString &v) { set(m_family, v); }
    void setPixelSize(qreal v) { set(m_pixelSize, v); }
    void setLetterSpacing(qreal v) { set(m_letterSpacing, v); }
    void setLineHeight(qreal v) { set(m_lineHeight, v); }
    void setStartColor(const QColor &v) { set(m_start, v); }
    void setMiddleColor(const QColor &v) { set(m_middle, v); }
    void setMiddleAt(qreal v) { set(m_middleAt, v); }
    void setEndColor(const QColor &v) { set(m_end, v); }

    [[nodiscard]] QFont font() const;

Q_SIGNALS:
    void changed();

protected:
    void paintContent(QPainter &painter) const override;

private:
    template <typename T>
    void set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        relayout();
        invalidateContent();
        Q_EMIT changed();
    }
    void relayout();

    QString m_text;
    QString m_family;
    qreal m_pixelSize = 16;
    qreal m_letterSpacing = 0;
    qreal m_lineHeight = 1.0;
    QColor m_start = Qt::white;
    QColor m_middle; // none when invalid
    qreal m_middleAt = 0.5;
    QColor m_end = Qt::white;
};

} // namespace pw
