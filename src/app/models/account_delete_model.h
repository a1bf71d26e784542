#pragma once

#include "shell/services.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pw {

// The account deletion screen: the confirmation box gates the red button;
// once deletion has started the button never comes back. The server is asked
// first (when there is one and a session), then the preferences store is
// cleared and the dialog "账号已注销" is shown.
class AccountDeleteModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The state owners (`services: Services` in QML, setServices in a C++ test).
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool confirmed READ confirmed WRITE setConfirmed NOTIFY stateChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY stateChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY stateChanged)
    Q_PROPERTY(bool dialogVisible READ dialogVisible NOTIFY stateChanged)
    Q_PROPERTY(bool serverUnconfirmed READ serverUnconfirmed NOTIFY stateChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle CONSTANT)
    Q_PROPERTY(QString dialogText READ dialogText NOTIFY stateChanged)
  public:
    using QObject::QObject;

    Services *services() const { return m_services; }
    void setServices(Services *services);

    bool confirmed() const { return m_confirmed; }
    void setConfirmed(bool on);
    bool deleting() const { return m_deleting; }
    bool canDelete() const { return m_confirmed && !m_deleting; }
    bool dialogVisible() const { return m_dialog; }
    bool serverUnconfirmed() const { return m_unconfirmed; }
    static QString dialogTitle() { return QStringLiteral("账号已注销"); }
    QString dialogText() const;

    // The red button. Does nothing unless confirmed and not already deleting.
    Q_INVOKABLE void _doDelete();
    // "好的": closes the dialog; the screen then returns to the first screen.
    Q_INVOKABLE void acknowledge();

  Q_SIGNALS:
    void servicesChanged();
    void stateChanged();
    void leaveToFirstScreen();

  private:
    QPointer<Services> m_services;
    bool m_confirmed = false;
    bool m_deleting = false;
    bool m_dialog = false;
    bool m_unconfirmed = false;
};

} // namespace pw
