/*
 * Lays out and paints text line by line, centred, with one gradient running through all of it.
 * relayout() derives the implicit size from the same font and line height that paintContent()
 * uses, so the two must stay in step.
 */
#include "gradient_text.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace pw {

QFont GradientText::font() const
{
    QFont f(m_family);
    f.setPixelSize(qMax(1, qRound(m_pixelSize)));
    f.setLetterSpacing(QFont::AbsoluteSpacing, m_letterSpacing);
    return f;
}

void GradientText::relayout()
{
    // Skipped while QML is still setting the initial properties, which saves a measuring for each.
    if (!isComponentComplete())
        return;
    const QFontMetricsF fm(font());
    qreal w = 0;
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        w = qMax(w, fm.horizontalAdvance(line));
    setImplicitSize(std::ceil(w), std::ceil(lines.size() * m_lineHeight * m_pixelSize));
}

void GradientText::paintContent(QPainter &painter) const
{
    const QRectF box = boundingRect();
    // Spans the whole item, so the colours run on from line to line.
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, m_start);
    if (m_middle.isValid())
        fill.setColorAt(m_middleAt, m_middle);
    fill.setColorAt(1, m_end);
    const QFont f = font();
    const QFontMetricsF fm(f);
    painter.setFont(f);
    painter.setPen(QPen(QBrush(fill), 0));
    // With 20 pixels and a line height of 1.5 a line takes 30; an ascent of 15 and a descent of 5
    // then put the baseline at (30 - 20) / 2 + 15 = 20.
    const qreal lineBox = m_lineHeight * m_pixelSize;
    // The leading is split evenly above and below the glyphs.
    const qreal baseline = (lineBox - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const qreal w = fm.horizontalAdvance(lines.at(i));
        painter.drawText(QPointF((box.width() - w) / 2, i * lineBox + baseline), lines.at(i));
    }
}

} // namespace pw
