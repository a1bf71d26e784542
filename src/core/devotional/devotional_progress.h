#pragma once

#include "devotional_entry.h"
#include "platform/result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

namespace pw {

struct AppContext;

// The reader's devotional: today's entry (which moves the day's pointer) and
// the count of completed days. Announces a completed day with `dayCompleted`
// and every change of its keys (a pointer moved, a sync, an import, a
// log-out) with `changed`.
class DevotionalProgress : public QObject
{
    Q_OBJECT
  public:
    explicit DevotionalProgress(std::shared_ptr<AppContext> context, QObject *parent = nullptr);
    ~DevotionalProgress() override;

    // See DevotionalService::today and ::entry.
    QCoro::Task<Result<DevotionalEntry>> today();
    QCoro::Task<Result<DevotionalEntry>> entry(QString id);

    // "devotional_days" + 1 (missing counts as 0). A failed save keeps the new
    // count in memory for this run and reports the failure.
    [[nodiscard]] Status completeDay();
    // The completed days (0 when none are stored).
    int days() const;

  Q_SIGNALS:
    void dayCompleted(int days);
    void changed();

  private:
    std::shared_ptr<AppContext> m_ctx;
};

} // namespace pw
