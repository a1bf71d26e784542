#pragma once

#include "update/update_info.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pw {

// One item of the bottom navigation: its label and the ligature name of its
// icon in the bundled Material Icons font.
struct NavTab
{
    Q_GADGET
    QML_VALUE_TYPE(navTab)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString icon MEMBER icon)
  public:
    QString label, icon;
    bool operator==(const NavTab &) const = default;
};

// The tabbed main screen: selected tab and the two start-up tasks.
class MainScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QList<pw::NavTab> tabs READ tabs CONSTANT)
    // A quiet notice when the reader's data cannot be saved this run; empty otherwise.
    Q_PROPERTY(QString storageNotice READ storageNotice CONSTANT)
    // Whether pageDrawn has been said (the screen stops watching frames then).
    Q_PROPERTY(bool drawnSaid READ drawnSaid NOTIFY drawnSaidChanged)
  public:
    using QObject::QObject;

    int currentIndex() const { return m_index; }
    static QList<NavTab> tabs();
    static QString storageNotice();

    // A tap on a navigation item. Tapping the selected tab changes nothing.
    Q_INVOKABLE void select(int index);

    // Start-up hook: starts the update check, then the session refresh;
    // neither is awaited. Runs once.
    Q_INVOKABLE void start();

    static int startCount();

    // A frame showing the first page with its content has been drawn: said
    // once in the log (pathwend.app), with the time since the hand-over.
    Q_INVOKABLE void pageDrawn();
    bool drawnSaid() const { return m_drawnSaid; }

  Q_SIGNALS:
    void currentIndexChanged();
    void drawnSaidChanged();
    // An update is available and the screen is still here.
    void showUpdateDialog(const pw::UpdateInfo &info);

  private:
    void _checkForUpdate();
    void _syncIdentity();

    int m_index = 0;
    bool m_started = false;
    bool m_drawnSaid = false;
};

} // namespace pw
