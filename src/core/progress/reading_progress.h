#pragma once

#include "platform/result.h"
#include "protocol/read_map.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

namespace pw {

struct AppContext;
class Clock;

// The reader's progress: the owner of the read map in the app. A mark made
// here is announced with `marked`; every change of the map (a mark, a sync,
// an import of a progress file, a log-out) with `statisticsChanged`, so that
// the stage grid, the home banner and the stage cards follow it instead of
// reading again when a screen comes back.
class ReadingProgress : public QObject
{
    Q_OBJECT
    // Moves with every change of the map; bindings that read it follow.
    Q_PROPERTY(int revision READ revision NOTIFY statisticsChanged)
  public:
    explicit ReadingProgress(std::shared_ptr<AppContext> context, QObject *parent = nullptr);
    ~ReadingProgress() override;

    // Records the section as finished now and completes as soon as the mark
    // is stored, with the failure when it could not be (nothing is announced
    // then). When a server is configured the report runs on in the
    // background (its failures are swallowed; the mark stays).
    QCoro::Task<Status> markRead(QString stageId, QString sectionId);

    // The stored map; empty when absent or unreadable.
    ReadMap readMap() const;
    // Section ids of the stage that carry a mark.
    QSet<QString> readEverSections(const QString &stageId) const;
    bool wasReadEver(const QString &stageId, const QString &sectionId) const;
    // Marked numbered sections of `stageId` ("stage_03.3.1", not the stopover).
    Q_INVOKABLE int readSections(const QString &stageId) const;
    // Marks of the last 604,800,000 ms.
    int weeklyReadCount() const;
    const Clock &clock() const;

    int revision() const { return m_revision; }

  Q_SIGNALS:
    void marked(const QString &stageId, const QString &sectionId);
    void statisticsChanged();

  private:
    std::shared_ptr<AppContext> m_ctx;
    int m_revision = 0;
};

} // namespace pw
