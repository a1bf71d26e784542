#pragma once

#include "book_end_model.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace pw {

// One part of the handbook on the conclusion's map.
struct BookPartData
{
    Q_GADGET
    QML_VALUE_TYPE(bookPartData)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString stages MEMBER stages)
    Q_PROPERTY(QColor color MEMBER color)
  public:
    QString label, name, stages;
    QColor color;
    bool operator==(const BookPartData &) const = default;
};

// The conclusion screen: the conclusion file (a missing or damaged one reads
// as empty), its closing cards, and the screen's fixed verse, blessing and
// map of the handbook.
class ConclusionScreenModel : public pw::BookEndModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList closings READ closings NOTIFY changed)
    Q_PROPERTY(QString verse READ verse CONSTANT)
    Q_PROPERTY(QString verseReference READ verseReference CONSTANT)
    Q_PROPERTY(QString blessing READ blessing CONSTANT)
    Q_PROPERTY(QList<pw::BookPartData> mapRows READ mapRows CONSTANT)
  public:
    explicit ConclusionScreenModel(QObject *parent = nullptr);

    // The texts of the closing cards: sections whose id is "结语" and whose
    // content is not empty. Every other section shows nothing.
    QStringList closings() const;

    static QString verse();
    static QString verseReference();
    // Six lines, the fifth empty.
    static QString blessing();
    // The five parts of the handbook.
    static QList<BookPartData> mapRows();

    // Through the content loader, which yields an empty record on failure.
    static QCoro::Task<BookEnd> _loadConclusionData(ContentService *content);
};

} // namespace pw
