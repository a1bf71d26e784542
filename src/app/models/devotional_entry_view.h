#pragma once

#include "devotional/devotional_entry.h"
#include "devotional/devotional_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace pw {

// Today's devotional as a value QML can hold and hand from the page to the
// detail screen. It carries the entry as it was chosen, so the detail screen
// shows exactly what the card showed, even across midnight.
class DevotionalEntryView
{
    Q_GADGET
    QML_VALUE_TYPE(devotionalEntry)
    Q_PROPERTY(bool valid READ valid CONSTANT)
    Q_PROPERTY(bool isSunday READ isSunday CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    // What the detail screen is opened with to show this entry (see
    // DevotionalService::entryId); "" for none.
    Q_PROPERTY(QString id READ id CONSTANT)
  public:
    DevotionalEntryView() = default;
    explicit DevotionalEntryView(DevotionalEntry entry) : m_entry(std::move(entry)) {}

    bool valid() const { return m_entry.has_value(); }
    bool isSunday() const { return m_entry && m_entry->isSunday(); }
    QString title() const { return m_entry ? m_entry->title() : QString(); }
    QString label() const { return m_entry ? m_entry->label() : QString(); }
    QString id() const { return m_entry ? DevotionalService::entryId(*m_entry) : QString(); }
    const std::optional<DevotionalEntry> &entry() const { return m_entry; }

    bool operator==(const DevotionalEntryView &) const = default;

  private:
    std::optional<DevotionalEntry> m_entry;
};

} // namespace pw
