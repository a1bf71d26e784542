#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pw {

// `ReadCounts` in QML: how many sections of a stage carry a read mark, for
// what screen readers say of a stage card. `revision` moves whenever the read
// map changes (a mark, a sync, an import, a log-out), so bindings that read
// it follow.
class ReadCounts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
  public:
    static ReadCounts *instance();
    static ReadCounts *create(QQmlEngine *, QJSEngine *);

    int revision() const { return m_revision; }
    // Marked numbered sections of `stageId` ("stage_03.3.1", not the stopover).
    Q_INVOKABLE int readSections(const QString &stageId);

  Q_SIGNALS:
    void revisionChanged();

  private:
    ReadCounts() = default;
    void follow();
    int m_revision = 0;
    QObject *m_followed = nullptr;
};

} // namespace pw
