#pragma once

#include <QString>

namespace pw {

// One prayer of the reader's list. Immutable.
class Prayer
{
  public:
    Prayer() = default;
    Prayer(QString id, QString title, QString content, QString category, QString status, QString date)
        : m_id(std::move(id)), m_title(std::move(title)), m_content(std::move(content)),
          m_category(std::move(category)), m_status(std::move(status)), m_date(std::move(date))
    {
    }

    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    const QString &content() const { return m_content; }
    const QString &category() const { return m_category; }
    // "active" while still prayed for, "answered" once answered.
    const QString &status() const { return m_status; }
    // Four-digit year, month and day joined by hyphens, shown unchanged.
    const QString &date() const { return m_date; }

    bool isActive() const { return m_status == QLatin1String("active"); }
    bool operator==(const Prayer &) const = default;

  private:
    QString m_id;
    QString m_title;
    QString m_content;
    QString m_category;
    QString m_status;
    QString m_date;
};

} // namespace pw
