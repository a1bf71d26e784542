/*
 * Turns one JSON record into a lamp, field by field; the first value that is not text ends the
 * work, so no half-filled entry comes out.
 */
#include "lamp_entry.h"

#include "content/handbook_records.h"

namespace pw {

Result<LampEntry> LampEntry::fromJson(const QJsonObject &record)
{
    // The order is that of the constructor's parameters: values travel by index, so both change
    // together.
    static const QString keys[] = {QStringLiteral("stage"), QStringLiteral("section"), QStringLiteral("ref"),
                                   QStringLiteral("text"), QStringLiteral("interp")};
    QString values[5];
    for (int i = 0; i < 5; ++i) {
        auto v = RecordField::fromJson(record.value(keys[i])).requiredText(keys[i]);
        if (!v)
            return Result<LampEntry>::failure(QStringLiteral("lamp: ") + v.error());
        values[i] = std::move(v).value();
    }
    return Result<LampEntry>::success(LampEntry(values[0], values[1], values[2], values[3], values[4]));
}

} // namespace pw
