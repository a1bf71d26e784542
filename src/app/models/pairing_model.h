#pragma once

#include "shell/services.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pw {

// "关联其他设备": links this installation and another one through the server,
// so their reading records merge. One side shows a code from the server with
// how long it stays valid; the other types it in. After a link the start-up
// sync runs, which carries the merged record back. The screen also shows this
// installation's device id, for an operator who links by hand.
class PairingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The state owners (`services: Services` in QML, setServices in a C++ test).
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    // Whether a server address is set (the empty address is offline).
    Q_PROPERTY(bool available READ available NOTIFY stateChanged)
    // The settings row's second line: what the screen is for, or why it cannot be used.
    Q_PROPERTY(QString rowSubtitle READ rowSubtitle NOTIFY stateChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY stateChanged)
    Q_PROPERTY(QString code READ code NOTIFY stateChanged)
    Q_PROPERTY(QString codeValidity READ codeValidity NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    // The outcome of the last request; empty before the first.
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY stateChanged)
    Q_PROPERTY(bool linked READ linked NOTIFY stateChanged)
  public:
    using QObject::QObject;

    Services *services() const { return m_services; }
    void setServices(Services *services);

    bool available() const { return m_available; }
    QString rowSubtitle() const;
    QString deviceId() const { return m_deviceId; }
    QString code() const { return m_code; }
    QString codeValidity() const { return m_codeValidity; }
    bool busy() const { return m_busy; }
    QString message() const { return m_message; }
    bool messageIsError() const { return m_messageIsError; }
    bool linked() const { return m_linked; }

    // Reads the server address and the device id.
    Q_INVOKABLE void start();
    // Reads the server address only (for the settings row).
    Q_INVOKABLE void checkServer();
    // Asks the server for a code for the other installation.
    Q_INVOKABLE void requestCode();
    // Sends the code typed here; on success runs the sync.
    Q_INVOKABLE void link(const QString &code);

    static QString linkedText() { return QStringLiteral("关联成功，阅读记录将在下次同步时合并"); }
    static QString offlineText() { return QStringLiteral("离线模式下无法关联：请先在“服务器地址”中填写服务器"); }

  Q_SIGNALS:
    void servicesChanged();
    void stateChanged();
    // The sync started after a link has finished.
    void syncFinished();

  private:
    QPointer<Services> m_services;
    void fail(int outcome, int status);
    void setMessage(const QString &text, bool error);

    bool m_available = false;
    bool m_busy = false;
    bool m_linked = false;
    bool m_messageIsError = false;
    QString m_deviceId;
    QString m_code;
    QString m_codeValidity;
    QString m_message;
};

} // namespace pw
