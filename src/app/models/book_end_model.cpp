#include "book_end_model.h"

#include "content/content_record.h"

namespace pw {

BookEndModel::BookEndModel(BookEndRules rules, QObject *parent) : QObject(parent), m_rules(std::move(rules)) {}

void BookEndModel::start()
{
    if (m_started)
        return;
    m_started = true;
    QCoro::connect(m_rules.load(), this, [this](const std::optional<QVariantMap> &record) {
        m_record = record;
        m_loading = false;
        Q_EMIT changed();
    });
}

QString BookEndModel::title() const
{
    return m_record ? recordText(*m_record, QStringLiteral("title"), m_rules.fallbackTitle) : m_rules.fallbackTitle;
}

bool BookEndModel::hasSubtitle() const { return m_record && recordHas(*m_record, QStringLiteral("subtitle")); }

QString BookEndModel::subtitle() const
{
    return m_record ? displayText(m_record->value(QStringLiteral("subtitle"))) : QString();
}

QString BookEndModel::content() const
{
    return m_record ? recordText(*m_record, QStringLiteral("content")) : QString();
}

QList<QVariantMap> BookEndModel::sectionRecords() const
{
    QList<QVariantMap> out;
    if (!m_record)
        return out;
    for (const QVariant &entry : recordList(*m_record, QStringLiteral("sections")))
        out.append(entry.toMap());
    return out;
}

} // namespace pw
