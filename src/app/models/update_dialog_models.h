#pragma once

#include "shell/services.h"

#include "update/update_info.h"

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace pw {

// The update check's answer as a QML value type, `updateInfo`: the main
// screen hands it to the offer and on to the progress dialog; QML only reads
// it.
struct UpdateInfoForeign
{
    Q_GADGET
    QML_FOREIGN(pw::UpdateInfo)
    QML_VALUE_TYPE(updateInfo)
};

// The offer of an update shown by the main screen after its scheduled check:
// title, notes or the fallback line, the forced-update line, which buttons
// there are and whether a tap outside or the back action may close it.
class UpdateOfferModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pw::UpdateInfo info READ updateInfo WRITE setInfo NOTIFY infoChanged)
    Q_PROPERTY(QString title READ title NOTIFY infoChanged)
    // The title split for drawing: the warning emoji needs the colour-emoji face.
    Q_PROPERTY(QString titleEmoji READ titleEmoji NOTIFY infoChanged)
    Q_PROPERTY(QString titleText READ titleText NOTIFY infoChanged)
    Q_PROPERTY(bool hasNotes READ hasNotes NOTIFY infoChanged)
    Q_PROPERTY(QString notesHeading READ notesHeading CONSTANT)
    Q_PROPERTY(QString body READ body NOTIFY infoChanged)
    Q_PROPERTY(bool force READ force NOTIFY infoChanged)
    Q_PROPERTY(QString forceNote READ forceNote CONSTANT)
    Q_PROPERTY(bool dismissable READ dismissable NOTIFY infoChanged)
    Q_PROPERTY(QString laterText READ laterText CONSTANT)
    Q_PROPERTY(QString updateText READ updateText CONSTANT)
  public:
    using QObject::QObject;

    const UpdateInfo &updateInfo() const { return m_info; }
    void setInfo(const UpdateInfo &info);

    QString title() const { return titleEmoji() + titleText(); }
    QString titleEmoji() const;
    QString titleText() const;
    bool hasNotes() const { return !m_info.releaseNotes().isEmpty(); }
    static QString notesHeading();
    // The release notes, or the fallback line when there are none.
    QString body() const;
    bool force() const { return m_info.force(); }
    static QString forceNote();
    bool dismissable() const { return !m_info.force(); }
    static QString laterText();
    static QString updateText();

  Q_SIGNALS:
    void infoChanged();

  private:
    UpdateInfo m_info;
};

// The progress dialog of an installation: runs performUpdate once, shows the
// progress and the outcome, and after a started installer ends the program so
// the installer can replace its files.
class UpdateProgressModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The state owners (`services: Services` in QML, setServices in a C++ test).
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool finished READ finished NOTIFY changed)
    Q_PROPERTY(bool succeeded READ succeeded NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    // "关闭" after success, "重试" after failure; empty while running.
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    // After a started installer: why the window is about to close.
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool quitOnSuccess MEMBER m_quitOnSuccess NOTIFY quitOnSuccessChanged)
    Q_PROPERTY(int quitDelayMs MEMBER m_quitDelayMs NOTIFY quitDelayMsChanged)
  public:
    using QObject::QObject;

    Services *services() const { return m_services; }
    void setServices(Services *services);
    double progress() const { return m_progress; }
    const QString &message() const { return m_message; }
    bool finished() const { return m_finished; }
    bool succeeded() const { return m_succeeded; }
    bool running() const { return m_started && !m_finished; }
    QString buttonText() const;
    QString note() const;
    static QString title();

    // First display: starts the installation with the offered update. Later
    // calls do nothing: one dialog runs performUpdate exactly once.
    Q_INVOKABLE void start(const pw::UpdateInfo &info);

    // "下载中 42%" for 0.42.
    static QString progressMessage(double p);

  Q_SIGNALS:
    void servicesChanged();
    void changed();
    // The installer is running; the program is about to end.
    void quitRequested();
    void quitOnSuccessChanged();
    void quitDelayMsChanged();

  private:
    QPointer<Services> m_services;
    double m_progress = 0;
    QString m_message = QStringLiteral("准备下载...");
    bool m_started = false;
    bool m_finished = false;
    bool m_succeeded = false;
    bool m_quitOnSuccess = true;
    int m_quitDelayMs = 1500;
};

} // namespace pw
