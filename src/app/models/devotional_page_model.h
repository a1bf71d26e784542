#pragma once

#include "shell/services.h"

#include "devotional_entry_view.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pw {

// What today's card shows.
class TodayCard
{
    Q_GADGET
    QML_VALUE_TYPE(todayCard)
    Q_PROPERTY(bool sunday MEMBER sunday CONSTANT)
    // Ligature of the badge's icon: a church on Sundays, a calendar page otherwise.
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QString header MEMBER header CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString excerpt MEMBER excerpt CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
  public:
    bool sunday = false;
    QString icon;
    QString header;
    QString title;
    QString excerpt;
    QString label;

    static TodayCard from(const DevotionalEntry &entry);
    bool operator==(const TodayCard &) const = default;
};

// The "路灯" tab: asks for today's devotional once and shows it, or the
// failure card when it could not be had.
class DevotionalPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The state owners (`services: Services` in QML, setServices in a C++ test).
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(pw::TodayCard card READ card NOTIFY stateChanged)
    Q_PROPERTY(pw::DevotionalEntryView entry READ entry NOTIFY stateChanged)
    Q_PROPERTY(QString failureText READ failureText CONSTANT)
    Q_PROPERTY(QString noteTitle READ noteTitle CONSTANT)
    Q_PROPERTY(QString noteText READ noteText CONSTANT)
  public:
    enum class State
    {
        Loading,
        Shown,
        Failed
    };
    Q_ENUM(State)

    Services *services() const { return m_services; }
    void setServices(Services *services);

    using QObject::QObject;

    // Start-up hook: asks for today's entry. Runs once per page.
    Q_INVOKABLE void start();

    State state() const { return m_state; }
    TodayCard card() const { return m_card; }
    DevotionalEntryView entry() const { return m_entry; }
    static QString failureText() { return QStringLiteral("今日亮光加载失败"); }
    static QString noteTitle() { return QStringLiteral("亮光说明"); }
    static QString noteText();

    // The card's verse: more than 80 UTF-16 code units become the first 80 and "…".
    static QString excerpt(const QString &text);

  Q_SIGNALS:
    void servicesChanged();
    void stateChanged();

  private:
    QPointer<Services> m_services;
    bool m_started = false;
    State m_state = State::Loading;
    TodayCard m_card;
    DevotionalEntryView m_entry;
};

} // namespace pw
