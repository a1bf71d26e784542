#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace pw {

// State of the conclusion screen: the conclusion file, loaded once when the
// screen opens, and the screen's fixed verse, blessing and map of the handbook.
class ConclusionScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool hasSubtitle READ hasSubtitle NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString content READ content NOTIFY changed)
    Q_PROPERTY(QStringList closings READ closings NOTIFY changed)
    Q_PROPERTY(QString verse READ verse CONSTANT)
    Q_PROPERTY(QString verseReference READ verseReference CONSTANT)
    Q_PROPERTY(QString blessing READ blessing CONSTANT)
    Q_PROPERTY(QVariantList mapRows READ mapRows CONSTANT)
public:
    using QObject::QObject;

    // Start-up hook: loads the conclusion. Runs once.
    Q_INVOKABLE void start();

    bool loading() const { return m_loading; }
    bool hasRecord() const { return m_record.has_value(); }
    QString title() const;
    bool hasSubtitle() const;
    QString subtitle() const;
    QString content() const;
    // The texts of the closing cards: sections whose id is "结语" and whose
    // content is not empty. Every other section shows nothing.
    QStringList closings() const;

    static QString verse();
    static QString verseReference();
    // Six lines, the fifth empty.
    static QString blessing();
    // The five parts of the handbook: "label", "name", "stages", "color".
    static QVariantList mapRows();

    // Through the content loader, which yields an empty record on failure.
    static QCoro::Task<QVariantMap> _loadConclusionData();

Q_SIGNALS:
    void changed();

private:
    bool m_started = false;
    bool m_loading = true;
    std::optional<QVariantMap> m_record;
};

} // namespace pw
