#pragma once

#include "shell/services.h"
#include "devotional_entry_view.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pw {

// The detail screen of today's devotional: the verse in full, its note, and
// the completion that adds one to "devotional_days". Completed belongs to
// this screen only; opening the screen again offers the button again.
class DevotionalDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The entry to show. Left unset, start() loads the entry `entryId` names
    // (the one the page showed, whatever the day is by now); without an id
    // it asks for today's entry.
    // The state owners; a completed day goes through the devotional's owner.
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(pw::DevotionalEntryView entry READ entry WRITE setEntry NOTIFY entryChanged)
    Q_PROPERTY(QString entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)
    Q_PROPERTY(Load load READ load NOTIFY entryChanged)
    Q_PROPERTY(QString label READ label NOTIFY entryChanged)
    Q_PROPERTY(QString title READ title NOTIFY entryChanged)
    // The verse between Chinese quotation marks.
    Q_PROPERTY(QString quotedText READ quotedText NOTIFY entryChanged)
    Q_PROPERTY(QString reference READ reference NOTIFY entryChanged)
    Q_PROPERTY(bool showReference READ showReference NOTIFY entryChanged)
    Q_PROPERTY(QString noteHeading READ noteHeading NOTIFY entryChanged)
    Q_PROPERTY(QString noteText READ noteText NOTIFY entryChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY stateChanged)
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY stateChanged)
  public:
    // Completing: the counter is being written; a second tap meanwhile is ignored.
    enum class State
    {
        Open,
        Completing,
        Completed
    };
    Q_ENUM(State)
    enum class Load
    {
        Loading,
        Shown,
        Failed
    };
    Q_ENUM(Load)

    using QObject::QObject;

    DevotionalEntryView entry() const { return m_entry; }
    void setEntry(const DevotionalEntryView &entry);
    QString entryId() const { return m_entryId; }
    void setEntryId(const QString &id);
    Load load() const { return m_load; }

    // Start-up hook: loads the entry named by `entryId` (today's without
    // one) unless an entry was given. Runs once.
    Q_INVOKABLE void start();

    QString label() const;
    QString title() const;
    QString quotedText() const;
    QString reference() const;
    bool showReference() const { return !reference().isEmpty(); }
    QString noteHeading() const;
    QString noteText() const;

    State state() const { return m_state; }
    QString buttonText() const;
    bool canComplete() const { return m_state == State::Open && m_load == Load::Shown; }

    Services *services() const { return m_services; }
    void setServices(Services *services)
    {
        if (m_services == services)
            return;
        m_services = services;
        Q_EMIT servicesChanged();
    }

    // The button: counts the day through the devotional's owner, then shows
    // the screen completed.
    Q_INVOKABLE void complete();

  Q_SIGNALS:
    void servicesChanged();
    void entryChanged();
    void entryIdChanged();
    void stateChanged();

  private:
    QPointer<Services> m_services;
    DevotionalEntryView m_entry;
    QString m_entryId;
    Load m_load = Load::Loading;
    bool m_started = false;
    State m_state = State::Open;
};

} // namespace pw
