#pragma once

#include "book_end_model.h"
#include "content/content_service.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace pw {

// How a preface section's card looks, chosen by the section's id.
struct PrefaceSectionStyle
{
    QString icon; // ligature of the outlined icon font
    QColor accent;
    QColor background;
};

// One card after the preface's introduction, styled by the section's id.
struct PrefaceSectionData
{
    Q_GADGET
    QML_VALUE_TYPE(prefaceSectionData)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString content MEMBER content)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor accent MEMBER accent)
    Q_PROPERTY(QColor background MEMBER background)
  public:
    QString id, title, content, icon;
    QColor accent, background;
    bool operator==(const PrefaceSectionData &) const = default;
};

// The preface screen: the preface file (a missing or damaged one shows the
// failure line), its introduction and its sections as cards styled by id.
class PrefaceScreenModel : public pw::BookEndModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<pw::PrefaceSectionData> sections READ sections NOTIFY changed)
  public:
    explicit PrefaceScreenModel(QObject *parent = nullptr);

    // The cards after the introduction; sections with empty content are left out.
    QList<PrefaceSectionData> sections() const;

    static PrefaceSectionStyle sectionStyle(const QString &id);

    // The preface file read and decoded directly: a missing file, invalid
    // JSON or a top level that is not an object fails.
    static QCoro::Task<Result<BookEnd>> _loadPrefaceData(ContentService *content);
};

} // namespace pw
