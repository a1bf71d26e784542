#pragma once

#include "platform/result.h"
#include "prayer.h"

#include <QList>
#include <QObject>
#include <memory>
#include <optional>

namespace pw {

struct AppContext;

// The reader's prayers (see PrayerService for the rules of the stored list).
// Announces a prayer added here with `added`, and every change of the list
// (an addition, an import, a log-out) with `changed`.
class PrayerList : public QObject
{
    Q_OBJECT
  public:
    explicit PrayerList(std::shared_ptr<AppContext> context, QObject *parent = nullptr);
    ~PrayerList() override;

    // The fixed prayers, then the added ones, in the order they were added.
    QList<Prayer> all() const;
    // Adds an active prayer dated today; an empty title adds nothing
    // (nullopt). A failed save is reported and leaves the list as it was.
    Result<std::optional<Prayer>> add(const QString &title, const QString &content);

  Q_SIGNALS:
    void added(const pw::Prayer &prayer);
    void changed();

  private:
    std::shared_ptr<AppContext> m_ctx;
};

} // namespace pw
