#pragma once
// The sync wire format and its rules: parsing and validating an incoming
// body, merging "read_map" values, the opaque change marker.

#include "protocol/pref_keys.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

struct SyncLimits
{
    int maxKeyLength = 128;
    int maxValueBytes = 64 * 1024;
    int maxEntries = 200;
};

struct IncomingEntry
{
    std::string key;
    std::string value; // the value as compact JSON text, stored and sent back verbatim
};

struct SyncBody
{
    std::vector<IncomingEntry> entries;
    std::string error; // empty when the body is valid
};

inline constexpr const char *kReadMapKey = pw::keys::kReadMap;

[[nodiscard]] SyncBody parseSyncBody(const QByteArray &body, const SyncLimits &limits);

// Merges two stored "read_map" values with the program's own rule
// (pw::mergeReadMapSyncValues): every section of both, each with the later
// time, at most pw::ReadMap::kMaxSections. nullopt when `incoming` is not such
// a value, holds more than kMaxSections sections or a key longer than
// pw::ReadMap::kMaxKeyBytes; an unreadable `existing` counts as empty.
// Linear in the size of both maps.
[[nodiscard]] std::optional<std::string> mergeReadMap(const std::string &existing, const std::string &incoming);

// `text` as a JSON string literal.
[[nodiscard]] std::string jsonString(const std::string &text);

// The change marker sent as "server_time": opaque to the app, monotonic per
// account, tied to the account so a marker of another account means "everything".
[[nodiscard]] QString changeMarker(const QString &accountId, qint64 seq);
// The parts of a marker: the account prefix and the counter (0 when unreadable).
void splitMarker(const QString &marker, QString *accountPrefix, qint64 *seq);
