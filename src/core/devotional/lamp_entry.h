#pragma once

#include "platform/result.h"

#include <QString>
#include <QJsonObject>

namespace pw {

// One scripture lamp of the handbook ("lamps" of lamps_index.json). Immutable:
// built once from its JSON record and then only read.
class LampEntry
{
  public:
    LampEntry() = default;
    LampEntry(QString stage, QString section, QString ref, QString text, QString interp)
        : m_stage(std::move(stage)), m_section(std::move(section)), m_ref(std::move(ref)), m_text(std::move(text)),
          m_interp(std::move(interp))
    {
    }

    // Each of "stage", "section", "ref", "text" and "interp" is read as text,
    // "" when missing or null. A value of another type is a damaged file: the
    // text is required, not converted, so the caller can show its failure.
    static Result<LampEntry> fromJson(const QJsonObject &record);

    const QString &stage() const { return m_stage; }
    const QString &section() const { return m_section; }
    const QString &ref() const { return m_ref; }
    const QString &text() const { return m_text; }
    const QString &interp() const { return m_interp; }

    bool operator==(const LampEntry &) const = default;

  private:
    QString m_stage;
    QString m_section;
    QString m_ref;
    QString m_text;
    QString m_interp;
};

} // namespace pw
