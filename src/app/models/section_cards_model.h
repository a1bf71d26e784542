#pragma once

#include "content/section_parser.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace pw {

// The card data of one section's text for the QML card components: the parse
// and its cards for a numbered section, or the stopover body. Everything is
// computed in the core; QML only draws it.
class SectionCardsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString stageId READ stageId WRITE setStageId NOTIFY inputChanged)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY inputChanged)
    Q_PROPERTY(QString body READ body NOTIFY inputChanged)
    Q_PROPERTY(bool hasBlocks READ hasBlocks NOTIFY inputChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY inputChanged)
    Q_PROPERTY(QVariantList stopoverPieces READ stopoverPieces NOTIFY inputChanged)
public:
    using QObject::QObject;

    QString stageId() const { return m_stageId; }
    void setStageId(const QString &id);
    QString content() const { return m_content; }
    void setContent(const QString &content);

    QString body() const;
    bool hasBlocks() const;
    // _buildAllSectionCards of the parsed blocks: one map per card (see SectionCard).
    QVariantList cards() const;
    // The stopover body of the content: text and table pieces.
    QVariantList stopoverPieces() const;

Q_SIGNALS:
    void inputChanged();

private:
    const ParsedSection &parsed() const;
    void reset();

    QString m_stageId;
    QString m_content;
    mutable std::optional<ParsedSection> m_parsed;
    mutable std::optional<QVariantList> m_cards;
    mutable std::optional<QVariantList> m_stopover;
};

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
