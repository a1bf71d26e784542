#pragma once

#include "cached_texture_item.h"

#include <QColor>
#include <QFont>
#include <QtQml/qqmlregistration.h>

namespace pw {

// Centred lines of text filled with a diagonal gradient (two or three stops) from the top-left to
// the bottom-right corner of the text box (the gradient replaces the colour).
// Lays out at its text's size; each line is `lineHeight` × the font size tall.
class GradientText : public pw::CachedTextureItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text MEMBER m_text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString fontFamily MEMBER m_family WRITE setFontFamily NOTIFY fontFamilyChanged)
    Q_PROPERTY(qreal pixelSize MEMBER m_pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)
    Q_PROPERTY(qreal letterSpacing MEMBER m_letterSpacing WRITE setLetterSpacing NOTIFY letterSpacingChanged)
    Q_PROPERTY(qreal lineHeight MEMBER m_lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)
    Q_PROPERTY(QColor startColor MEMBER m_start WRITE setStartColor NOTIFY startColorChanged)
    Q_PROPERTY(QColor middleColor MEMBER m_middle WRITE setMiddleColor NOTIFY middleColorChanged)
    Q_PROPERTY(qreal middleAt MEMBER m_middleAt WRITE setMiddleAt NOTIFY middleAtChanged)
    Q_PROPERTY(QColor endColor MEMBER m_end WRITE setEndColor NOTIFY endColorChanged)
  public:
    using CachedTextureItem::CachedTextureItem;

    void setText(const QString &v) { set(m_text, v, &GradientText::textChanged); }
    void setFontFamily(const QString &v) { set(m_family, v, &GradientText::fontFamilyChanged); }
    void setPixelSize(qreal v) { set(m_pixelSize, v, &GradientText::pixelSizeChanged); }
    void setLetterSpacing(qreal v) { set(m_letterSpacing, v, &GradientText::letterSpacingChanged); }
    void setLineHeight(qreal v) { set(m_lineHeight, v, &GradientText::lineHeightChanged); }
    void setStartColor(const QColor &v) { set(m_start, v, &GradientText::startColorChanged); }
    void setMiddleColor(const QColor &v) { set(m_middle, v, &GradientText::middleColorChanged); }
    void setMiddleAt(qreal v) { set(m_middleAt, v, &GradientText::middleAtChanged); }
    void setEndColor(const QColor &v) { set(m_end, v, &GradientText::endColorChanged); }

    [[nodiscard]] QFont font() const;

  Q_SIGNALS:
    void textChanged();
    void fontFamilyChanged();
    void pixelSizeChanged();
    void letterSpacingChanged();
    void lineHeightChanged();
    void startColorChanged();
    void middleColorChanged();
    void middleAtChanged();
    void endColorChanged();

  protected:
    void paintContent(QPainter &painter) const override;
    bool paintsAtShownSize() const override { return true; }

    void settingChanged() override { relayout(); }
    // Laid out once every setting from QML is in, not once per setting.
    void componentComplete() override
    {
        CachedTextureItem::componentComplete();
        relayout();
    }

  private:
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
