#pragma once

#include "card_pieces.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pw {

// `CardStyles` in QML: styled text for the cards that hold one text (heading
// card, raw card).
class CardStyles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    using QObject::QObject;

    // Styled text of `text` in the named style: "card", "lampText", "lampVerse",
    // "lampReference", "heading", "raw", "stopover", "tableHeader", "tableBody".
    Q_INVOKABLE pw::StyledTextData styledText(const QString &text, const QString &style) const;
    Q_INVOKABLE pw::TextStyleData textStyle(const QString &style) const;
};

} // namespace pw
