#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pw {

// `Navigation` in QML: the one way to change what the window shows. A screen
// asks for another by name and id ("stage", "stage_03"); the main screen owns
// the tabs and the stack of pushed screens and carries the request out. No
// screen writes its window's properties.
//
// Names: the tabs "home", "lamp", "profile"; the pushed screens "preface",
// "conclusion", "stage" (id: stage id) and "section" (id: stage id + "/" +
// section id, e.g. "stage_03/3.2"; "stage_22/驻足" for a stopover),
// "devotional" (a devotional in full; id: the entry's id, see
// DevotionalService::entryId, "" for today's), "prayer" (the prayer list) and
// the settings screens "settings", "account-delete", "privacy", "contact",
// "pair-device"; "search" (id: the query typed in; a section opened from a hit carries the
// hit after "?": "stage_03/3.2?card=1&piece=0&at=12&len=4").
class Navigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The main screen's stack of pushed screens while the main screen is up
    // (the main screen sets it), else null. Lets the window reach the stack
    // without naming the main screen's type, whose file (and every screen it
    // names) is then loaded only after the first frame.
    Q_PROPERTY(QQuickItem *stack READ stack WRITE setStack NOTIFY stackChanged)
  public:
    static Navigation *instance();
    static Navigation *create(QQmlEngine *, QJSEngine *);

    // Open a tab or push a screen.
    Q_INVOKABLE void open(const QString &name, const QString &id = QString());
    // Close the screen on top.
    Q_INVOKABLE void back();
    // Close every pushed screen: the main screen shows again.
    Q_INVOKABLE void backToFirst();
    // "name" or "name:id" (the form of --open). False for an unknown name.
    Q_INVOKABLE bool openPath(const QString &path);

    // Several paths separated by commas, one after the other: each shown for
    // `stepMs` on the main screen alone (pushed screens closed before the
    // next), the last one left open. For picturing or measuring a tour of
    // the app (--open home,lamp,stage:stage_03). False, and nothing opened,
    // when a name is unknown.
    Q_INVOKABLE bool openTour(const QString &paths, int stepMs = 700);
    [[nodiscard]] static bool isTour(const QString &paths);

    // The screen (or tour) named by --open, shown once the main screen is up.
    void setStartPath(const QString &path) { m_startPath = path; }
    // Hands the start path over once; empty afterwards.
    Q_INVOKABLE QString takeStartPath();

    static const QStringList &tabNames();
    static const QStringList &screenNames();
    // The tab index of `name`, -1 when it is not a tab.
    Q_INVOKABLE static int tabIndex(const QString &name);
    // Splits "name:id"; false when the name is neither a tab nor a screen.
    static bool splitPath(const QString &path, QString *name, QString *id);

    [[nodiscard]] QQuickItem *stack() const { return m_stack; }
    void setStack(QQuickItem *stack);

  Q_SIGNALS:
    void openRequested(const QString &name, const QString &id);
    void backRequested();
    void backToFirstRequested();
    void stackChanged();

  private:
    // One per process, made by instance(); QML gets it through create().
    Navigation() = default;
    QString m_startPath;
    QPointer<QQuickItem> m_stack;
};

} // namespace pw
