#pragma once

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

// State of the preface screen: the preface file, loaded once when the screen
// opens, and what its cards show.
class PrefaceScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool hasSubtitle READ hasSubtitle NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString content READ content NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
public:
    using QObject::QObject;

    // Start-up hook: loads the preface. Runs once.
    Q_INVOKABLE void start();

    bool loading() const { return m_loading; }
    bool hasRecord() const { return m_record.has_value(); }
    QString title() const;
    bool hasSubtitle() const;
    QString subtitle() const;
    QString content() const;
    // The cards after the introduction: "id", "title", "content", "icon",
    // "accent", "background"; sections with empty content are left out.
    QVariantList sections() const;

    static PrefaceSectionStyle sectionStyle(const QString &id);

    // The preface file read and decoded directly: a missing file, invalid
    // JSON or a top level that is not an object fails.
    static QCoro::Task<Result<QVariantMap>> _loadPrefaceData();

Q_SIGNALS:
    void changed();

private:
    bool m_started = false;
    bool m_loading = true;
    std::optional<QVariantMap> m_record;
};

} // namespace pw
