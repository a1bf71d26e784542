/*
 * Turns a sync request's JSON into entries, joins two read maps and converts change markers to and
 * from text. parseSyncBody checks the document from the outside in and stops at the first fault,
 * so the caller gets either the whole list of entries or one error code. changeMarker and
 * splitMarker are a pair: the number before the first dash is the counter, the rest a piece of the
 * account id, and an unreadable number falls back to counter 0.
 */
#include "sync_entries.h"

#include "bounded_json.h"
#include "protocol/read_map.h"

#include <nlohmann/json.hpp>

using ordered_json = nlohmann::ordered_json;

SyncBody parseSyncBody(const QByteArray &body, const SyncLimits &limits)
{
    SyncBody out;
    const BoundedJson parsed = parseBoundedJson(std::string_view(body.constData(), body.size()));
    const ordered_json &doc = parsed.value;
    if (!parsed.ok() || !doc.is_object()) {
        out.error = refusalCode(parsed.refusal, "body_not_json_object");
        return out;
    }
    if (auto it = doc.find("device_id"); it != doc.end() && !it->is_string() && !it->is_null()) {
        out.error = "device_id_not_text";
        return out;
    }
    const auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_array()) {
        out.error = "entries_not_array";
        return out;
    }
    if (static_cast<int>(entries->size()) > limits.maxEntries) {
        out.error = "too_many_entries";
        return out;
    }
    out.entries.reserve(entries->size());
    for (const ordered_json &e : *entries) {
        if (!e.is_object()) {
            out.error = "entry_not_object";
            break;
        }
        const auto key = e.find("key");
        const auto value = e.find("value");
        if (key == e.end() || !key->is_string() || value == e.end()) {
            out.error = "entry_without_key_or_value";
            break;
        }
        const std::string &k = key->get_ref<const std::string &>();
        if (k.empty() || static_cast<int>(k.size()) > limits.maxKeyLength) {
            out.error = "bad_key_length";
            break;
        }
        // Size is measured on the compact text, not on what was sent: { "a": 1 } counts as the
        // seven bytes {"a":1}.
        std::string v = value->dump();
        // The read map has bounds of its own (marks and their key lengths), checked when it is merged.
        if (k != kReadMapKey && static_cast<int>(v.size()) > limits.maxValueBytes) {
            out.error = "value_too_large";
            break;
        }
        out.entries.push_back({k, std::move(v)});
    }
    // Entries read before the bad one were already collected; without this the caller would hold
    // half a body beside the error.
    if (!out.error.empty())
        out.entries.clear();
    return out;
}

std::optional<std::string> mergeReadMap(const std::string &existing, const std::string &incoming)
{
    const std::optional<QByteArray> merged =
        pw::mergeReadMapSyncValues(QByteArray::fromStdString(existing), QByteArray::fromStdString(incoming));
    if (!merged)
        return std::nullopt;
    return merged->toStdString();
}

std::string jsonString(const std::string &text) { return ordered_json(text).dump(); }

QString changeMarker(const QString &accountId, qint64 seq) { return QString::number(seq) + '-' + accountId.left(8); }

void splitMarker(const QString &marker, QString *accountPrefix, qint64 *seq)
{
    // The first dash separates, so an account prefix may hold dashes itself: 42-ab-cd gives 42 and
    // ab-cd. With no dash, or one at the start as in -5, the counter is 0 and the prefix empty.
    const qsizetype dash = marker.indexOf('-');
    bool ok = false;
    *seq = dash > 0 ? marker.left(dash).toLongLong(&ok) : 0;
    if (!ok || *seq < 0)
        *seq = 0;
    *accountPrefix = dash > 0 ? marker.mid(dash + 1) : QString();
    for (QChar c : *accountPrefix)
        if (c.unicode() < 32) { // not one of ours: means "everything"
            accountPrefix->clear();
            *seq = 0;
            break;
        }
}
