#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace pw {

// Readers of decoded JSON objects, for the checks of the handbook's files
// (the app reads them as the typed records of handbook_records.h). A key that is missing or
// null takes the reader's default; so does a value of another type than the
// one the reader requires: handbook files are outside input and never crash a
// screen.

// The text under `key`, or `fallback` when it is missing, null or not a text.
QString recordText(const QVariantMap &record, const QString &key, const QString &fallback = {});

// The list under `key`, or an empty list when it is missing, null or not a list.
QVariantList recordList(const QVariantMap &record, const QString &key);

// The object under `key`, or an empty record when it is missing, null or not an object.
QVariantMap recordMap(const QVariantMap &record, const QString &key);

// An integer under `key`; with `acceptText`, also a text holding a decimal
// integer. nullopt when missing, null or of another shape (a real number with
// a fraction is not an integer).
std::optional<qint64> recordInt(const QVariantMap &record, const QString &key, bool acceptText = false);

// The same for one value.
std::optional<qint64> integerValue(const QVariant &value, bool acceptText = false);

// Whether `key` is present with a value other than null.
bool recordHas(const QVariantMap &record, const QString &key);

// A JSON value shown as text: texts as they are, whole numbers without a
// fraction, booleans as true/false, null as "".
QString displayText(const QVariant &value);

} // namespace pw
