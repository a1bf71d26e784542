/*
 * Reads values out of decoded JSON by strict type and falls back to a default where the type does
 * not fit. The text, list and map readers compare the stored type and convert nothing, while
 * integers of all stored kinds pass through integerValue. displayText goes the other way and turns
 * a value into text.
 */
#include "content_record.h"

#include <QJsonDocument>
#include <cmath>

namespace pw {

namespace {
bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }
} // namespace

QString recordText(const QVariantMap &record, const QString &key, const QString &fallback)
{
    const QVariant v = record.value(key);
    // QVariant would turn a number into text by itself; the type check prevents that, so 5 under
    // `key` gives the fallback and not "5".
    if (isNull(v) || v.typeId() != QMetaType::QString)
        return fallback;
    return v.toString();
}

QVariantList recordList(const QVariantMap &record, const QString &key)
{
    const QVariant v = record.value(key);
    if (isNull(v) || v.typeId() != QMetaType::QVariantList)
        return {};
    return v.toList();
}

QVariantMap recordMap(const QVariantMap &record, const QString &key)
{
    const QVariant v = record.value(key);
    if (isNull(v) || v.typeId() != QMetaType::QVariantMap)
        return {};
    return v.toMap();
}

std::optional<qint64> recordInt(const QVariantMap &record, const QString &key, bool acceptText)
{
    return integerValue(record.value(key), acceptText);
}

std::optional<qint64> integerValue(const QVariant &v, bool acceptText)
{
    if (isNull(v))
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Below 9.0e15 a double holds every whole number exactly, so the cast loses nothing: 3.0
        // gives 3, while 3.5, infinity and NaN give nullopt.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15)
            return qint64(d);
        return std::nullopt;
    }
    case QMetaType::QString: {
        if (!acceptText)
            return std::nullopt;
        bool ok = false;
        // The whole trimmed text must be a number that fits: " 12 " gives 12, while "12a", "" and
        // an overflowing number leave `ok` false.
        const qint64 n = v.toString().trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool recordHas(const QVariantMap &record, const QString &key)
{
    const auto it = record.constFind(key);
    return it != record.constEnd() && !isNull(*it);
}

QString displayText(const QVariant &value)
{
    if (isNull(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        // The default format keeps six significant digits, so 3.14159265 shows as "3.14159".
        return QString::number(d);
    }
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        // Lists and objects are shown as JSON on one line.
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

} // namespace pw
