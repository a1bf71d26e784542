/*
 * Loads today's devotional once and prepares what the tab shows. start() asks the progress owner
 * for the entry, then stores a flattened card for display and the whole entry for handing on, and
 * a single stateChanged announces both together with the new state.
 */
#include "devotional_page_model.h"

#include "devotional/devotional_service.h"
#include "platform/logging.h"

#include <QPointer>

namespace pw {

void DevotionalPageModel::setServices(Services *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

TodayCard TodayCard::from(const DevotionalEntry &entry)
{
    TodayCard c;
    c.sunday = entry.isSunday();
    c.icon = c.sunday ? QStringLiteral("church") : QStringLiteral("calendar_today");
    c.header = c.sunday ? QStringLiteral("今日 · 周日") : QStringLiteral("今日亮光");
    c.title = entry.title();
    c.excerpt = DevotionalPageModel::excerpt(entry.verseText());
    c.label = entry.label();
    return c;
}

QString DevotionalPageModel::noteText()
{
    return QStringLiteral("每日亮光依次取自本手册各程中的「路上的灯」，每天一盏；") +
           QStringLiteral("周日不读光文，去线下与肢体见面。");
}

QString DevotionalPageModel::excerpt(const QString &text)
{
    // Exactly 80 units stay as they are; 81 become the first 80 plus the ellipsis.
    return text.size() > 80 ? text.left(80) + QStringLiteral("…") : text;
}

void DevotionalPageModel::start()
{
    if (m_started || !m_services)
        return;
    m_started = true;
    // The lambda captures nothing because a coroutine's parameters live in its frame, while
    // captures would die with the temporary lambda.
    [](QPointer<DevotionalPageModel> self, QPointer<DevotionalProgress> devotional) -> QCoro::Task<void> {
        // (Not a co_await inside ?: — g++ 12 destroys its result twice.)
        Result<DevotionalEntry> today = Result<DevotionalEntry>::failure(QStringLiteral("no owner"));
        // With a null owner the preset failure stands, and the page ends in Failed.
        if (devotional)
            today = co_await devotional->today();
        // The page may be gone by the time the await resumes.
        if (!self)
            co_return;
        if (today) {
            self->m_card = TodayCard::from(today.value());
            self->m_entry = DevotionalEntryView(today.value());
            self->m_state = State::Shown;
        } else {
            qCDebug(lcApp).noquote() << "Today's devotional failed:" << today.error();
            self->m_state = State::Failed;
        }
        Q_EMIT self->stateChanged();
    }(QPointer<DevotionalPageModel>(this), QPointer<DevotionalProgress>(m_services->devotional()));
}

} // namespace pw
