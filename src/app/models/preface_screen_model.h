#pragma once

#include "book_end_model.h"
#include "content/content_service.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace pw {

// How a preface section's card looks, chosen by the section's id.
struct PrefaceSectionStyle {
    QString icon; // ligature of the outlined icon font
    QColor accent;
    QColor background;
};

// The preface screen: the preface file (a missing or damaged one shows the
// failure line), its introduction and its sections as cards styled by id.
class PrefaceScreenModel : public pw::BookEndModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
public:
    explicit PrefaceScreenModel(QObject *parent = nullptr);

    // The cards after the introduction: "id", "title", "content", "icon",
    // "accent", "background"; sections with empty content are left out.
    QVariantList sections() const;

    static PrefaceSectionStyle sectionStyle(const QString &id);

    // The preface file read and decoded directly: a missing file, invalid
    // JSON or a top level that is not an object fails.
    static QCoro::Task<Result<QVariantMap>> _loadPrefaceData();

};

} // namespace pw
