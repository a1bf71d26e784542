/*
 * Loads one record through the rule given at construction and answers the getters from it. While
 * there is no record, the title is the fallback and the other texts and the section list are
 * empty.
 */
#include "book_end_model.h"

namespace pw {

BookEndModel::BookEndModel(BookEndRules rules, QObject *parent) : QObject(parent), m_rules(std::move(rules)) {}

void BookEndModel::setServices(Services *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void BookEndModel::start()
{
    if (m_started)
        return;
    m_started = true;
    // Uses the services of this moment: set them before start(), as a later change loads nothing.
    // Without services the rule receives a null loader.
    auto task = m_rules.load(m_services ? m_services->content() : nullptr);
    QCoro::connect(std::move(task), this, [this](const std::optional<BookEnd> &record) {
        m_record = record;
        // Changed together with the record before the one signal, so bindings never see a finished
        // load with the old record.
        m_loading = false;
        Q_EMIT changed();
    });
}

QString BookEndModel::title() const
{
    return m_record ? m_record->title.text(m_rules.fallbackTitle) : m_rules.fallbackTitle;
}

bool BookEndModel::hasSubtitle() const { return m_record && m_record->subtitle.isSet(); }

QString BookEndModel::subtitle() const { return m_record ? m_record->subtitle.shown() : QString(); }

QString BookEndModel::content() const { return m_record ? m_record->content.text() : QString(); }

QList<BookEndSection> BookEndModel::sectionRecords() const
{
    return m_record ? m_record->sections : QList<BookEndSection>{};
}

} // namespace pw
