/*
 * Drives the detail screen of one devotional. The entry arrives either through setEntry() or from
 * the load that start() launches, and the text getters compute their strings from it on each call.
 * Completion moves one way, from Open through Completing to Completed, and needs a shown entry and
 * the services.
 */
#include "devotional_detail_model.h"

#include "devotional/devotional_progress.h"
#include "devotional/devotional_service.h"
#include "shell/services.h"
#include "platform/logging.h"

#include <QPointer>

namespace pw {

void DevotionalDetailModel::setEntry(const DevotionalEntryView &entry)
{
    // The load state is compared too: after a failed load, an empty entry equals the stored one
    // yet still has to turn Failed back into Loading.
    if (entry == m_entry && m_load == (entry.valid() ? Load::Shown : Load::Loading))
        return;
    m_entry = entry;
    m_load = entry.valid() ? Load::Shown : Load::Loading;
    Q_EMIT entryChanged();
    Q_EMIT stateChanged();
}

void DevotionalDetailModel::setEntryId(const QString &id)
{
    if (id == m_entryId)
        return;
    m_entryId = id;
    Q_EMIT entryIdChanged();
}

void DevotionalDetailModel::start()
{
    // Without services this returns before m_started is set, so a later call can still load.
    if (m_started || m_entry.valid() || !m_services)
        return;
    m_started = true;
    // Named: exactly that entry, and no pointer moves (the page moved it
    // when it chose the entry, maybe yesterday). Unnamed: today's.
    [](QPointer<DevotionalDetailModel> self, QString id) -> QCoro::Task<void> {
        DevotionalProgress &devotional = *self->m_services->devotional();
        auto loading = id.isEmpty() ? devotional.today() : devotional.entry(id);
        const Result<DevotionalEntry> loaded = co_await loading;
        // While the load was pending the model may have been destroyed, or setEntry() may have
        // supplied an entry; a given entry wins over the loaded one.
        if (!self || self->m_entry.valid())
            co_return;
        if (loaded) {
            self->m_entry = DevotionalEntryView(loaded.value());
            self->m_load = Load::Shown;
        } else {
            qCDebug(lcApp).noquote() << "Devotional" << (id.isEmpty() ? QStringLiteral("of today") : id)
                                     << "not loaded:" << loaded.error();
            self->m_load = Load::Failed;
        }
        // Both signals are needed: load notifies through entryChanged, canComplete through
        // stateChanged.
        Q_EMIT self->entryChanged();
        Q_EMIT self->stateChanged();
    }(QPointer<DevotionalDetailModel>(this), m_entryId);
}

QString DevotionalDetailModel::label() const { return m_entry.label(); }
QString DevotionalDetailModel::title() const { return m_entry.title(); }

QString DevotionalDetailModel::quotedText() const
{
    // Without an entry the quotation marks enclose nothing.
    const QString text = m_entry.entry() ? m_entry.entry()->verseText() : QString();
    return QStringLiteral("“") + text + QStringLiteral("”");
}

QString DevotionalDetailModel::reference() const { return m_entry.entry() ? m_entry.entry()->verseRef() : QString(); }

QString DevotionalDetailModel::noteHeading() const
{
    return m_entry.isSunday() ? QStringLiteral("周日提醒") : QStringLiteral("默想与解读");
}

QString DevotionalDetailModel::noteText() const
{
    const QString note = m_entry.entry() ? m_entry.entry()->verseNote() : QString();
    return note.isEmpty() ? QStringLiteral("（本篇暂无解读）") : note;
}

QString DevotionalDetailModel::buttonText() const
{
    return m_state == State::Completed ? QStringLiteral("今日已完成 ✓") : QStringLiteral("完成今日亮光");
}

void DevotionalDetailModel::complete()
{
    if (!canComplete() || !m_services)
        return;
    // Set before the save, so that canComplete() is already false for a second call made while
    // listeners or the save run.
    m_state = State::Completing;
    Q_EMIT stateChanged();
    // The devotional's owner counts the day and announces it.
    const Status saved = m_services->devotional()->completeDay();
    if (!saved)
        qCWarning(lcApp).noquote() << "Devotional completed, but the count was not saved:" << saved.error();
    // A failed save keeps the new count for this run, so the day counts as done.
    m_state = State::Completed;
    Q_EMIT stateChanged();
}

} // namespace pw
