#include "lamp_entry.h"

namespace pw {

Result<QString> recordTextStrict(const QVariantMap &record, const QString &key)
{
    const auto it = record.constFind(key);
    if (it == record.constEnd() || !it->isValid() || it->isNull())
        return Result<QString>::success(QString());
    if (it->typeId() != QMetaType::QString)
        return Result<QString>::failure(QStringLiteral("\"%1\" is not text").arg(key));
    return Result<QString>::success(it->toString());
}

Result<LampEntry> LampEntry::fromJson(const QVariantMap &record)
{
    static const QString keys[] = {QStringLiteral("stage"), QStringLiteral("section"), QStringLiteral("ref"),
                                   QStringLiteral("text"), QStringLiteral("interp")};
    QString values[5];
    for (int i = 0; i < 5; ++i) {
        auto v = recordTextStrict(record, keys[i]);
        if (!v)
            return Result<LampEntry>::failure(QStringLiteral("lamp: ") + v.error());
        values[i] = std::move(v).value();
    }
    return Result<LampEntry>::success(LampEntry(values[0], values[1], values[2], values[3], values[4]));
}

} // namespace pw
