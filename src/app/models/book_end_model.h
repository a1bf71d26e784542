#pragma once

#include "content/handbook_records.h"
#include "shell/services.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace pw {

// What tells the preface and the conclusion apart, as data.
struct BookEndRules
{
    // The bar's title when the file has none.
    QString fallbackTitle;
    // Reads the screen's file: nullopt when the screen is to show that it
    // failed (the preface), an empty record when it carries on without it
    // (the conclusion).
    std::function<QCoro::Task<std::optional<BookEnd>>(ContentService *)> load;
};

// The state both book-end screens share: one file of the handbook, loaded
// once when the screen opens, its title, subtitle and opening text. The
// preface and conclusion models add what only they show.
class BookEndModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the preface or the conclusion model")
    // The state owners; the file is read through their content loader.
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool hasSubtitle READ hasSubtitle NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString content READ content NOTIFY changed)
  public:
    Services *services() const { return m_services; }
    void setServices(Services *services);

    // Start-up hook: loads the file. Runs once.
    Q_INVOKABLE void start();

    bool loading() const { return m_loading; }
    bool hasRecord() const { return m_record.has_value(); }
    QString title() const;
    bool hasSubtitle() const;
    QString subtitle() const;
    QString content() const;

  Q_SIGNALS:
    void servicesChanged();
    void changed();

  protected:
    BookEndModel(BookEndRules rules, QObject *parent);
    const std::optional<BookEnd> &record() const { return m_record; }
    // The record's sections in file order; one that is not an object has no
    // fields.
    QList<BookEndSection> sectionRecords() const;

  private:
    BookEndRules m_rules;
    QPointer<Services> m_services;
    bool m_started = false;
    bool m_loading = true;
    std::optional<BookEnd> m_record;
};

} // namespace pw
