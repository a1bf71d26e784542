#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pw {

// `CardStyles` in QML: styled text for the cards that hold one text (heading
// card, raw card).
class CardStyles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Styled text of `text` in the named style: "card", "lampText", "lampVerse",
    // "lampReference", "heading", "raw", "stopover", "tableHeader", "tableBody".
    Q_INVOKABLE QVariantMap styledText(const QString &text, const QString &style) const;
    Q_INVOKABLE QVariantMap textStyle(const QString &style) const;
};

} // namespace pw
