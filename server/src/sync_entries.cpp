#include "sync_entries.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using ordered_json = nlohmann::ordered_json;

SyncBody parseSyncBody(const QByteArray &body, const SyncLimits &limits) {
  SyncBody out;
  const ordered_json doc = ordered_json::parse(body.begin(), body.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    out.error = "body_not_json_object";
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
    std::string v = value->dump();
    if (static_cast<int>(v.size()) > limits.maxValueBytes) {
      out.error = "value_too_large";
      break;
    }
    out.entries.push_back({k, std::move(v)});
  }
  if (!out.error.empty()) out.entries.clear();
  return out;
}

namespace {

// A stored read map value: a JSON string whose text is an object of numbers.
std::optional<ordered_json> decodeReadMap(const std::string &stored) {
  const ordered_json outer = ordered_json::parse(stored, nullptr, false);
  if (outer.is_discarded() || !outer.is_string()) return std::nullopt;
  ordered_json map = ordered_json::parse(outer.get_ref<const std::string &>(), nullptr, false);
  if (map.is_discarded() || !map.is_object()) return std::nullopt;
  for (auto &[k, v] : map.items()) {
    if (!v.is_number()) return std::nullopt;
    if (v.is_number_float()) {
      const double d = v.get<double>();
      if (!std::isfinite(d) || std::fabs(d) > 9e15) return std::nullopt;
      v = static_cast<std::int64_t>(d);  // the app drops fractions the same way
    }
  }
  return map;
}

std::int64_t asInt(const ordered_json &v) {
  return v.is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                      v.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()))
                                : v.get<std::int64_t>();
}

}  // namespace

std::optional<std::string> mergeReadMap(const std::string &existing, const std::string &incoming) {
  const std::optional<ordered_json> in = decodeReadMap(incoming);
  if (!in) return std::nullopt;
  ordered_json merged = decodeReadMap(existing).value_or(ordered_json::object());
  for (const auto &[k, v] : in->items()) {
    auto it = merged.find(k);
    if (it == merged.end())
      merged[k] = asInt(v);
    else if (asInt(v) > asInt(*it))
      *it = asInt(v);
  }
  return ordered_json(merged.dump()).dump();
}

std::string jsonString(const std::string &text) { return ordered_json(text).dump(); }

QString changeMarker(const QString &accountId, qint64 seq) {
  return QString::number(seq) + '-' + accountId.left(8);
}

void splitMarker(const QString &marker, QString *accountPrefix, qint64 *seq) {
  const qsizetype dash = marker.indexOf('-');
  bool ok = false;
  *seq = dash > 0 ? marker.left(dash).toLongLong(&ok) : 0;
  if (!ok || *seq < 0) *seq = 0;
  *accountPrefix = dash > 0 ? marker.mid(dash + 1) : QString();
}
