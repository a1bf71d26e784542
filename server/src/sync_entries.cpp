#include "sync_entries.h"

#include "bounded_json.h"

#include <cmath>
#include <limits>
#include <unordered_map>

using ordered_json = nlohmann::ordered_json;

SyncBody parseSyncBody(const QByteArray &body, const SyncLimits &limits) {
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
    std::string v = value->dump();
    // The read map has bounds of its own (marks and their key lengths), checked when it is merged.
    if (k != kReadMapKey && static_cast<int>(v.size()) > limits.maxValueBytes) {
      out.error = "value_too_large";
      break;
    }
    out.entries.push_back({k, std::move(v)});
  }
  if (!out.error.empty()) out.entries.clear();
  return out;
}

namespace {

using Marks = std::vector<std::pair<std::string, std::int64_t>>;

// A stored read map value: a JSON string whose text is an object of numbers.
// At most `cap` marks are read; `overCap` tells whether there were more.
std::optional<Marks> decodeReadMap(const std::string &stored, std::size_t cap, bool *overCap) {
  *overCap = false;
  const BoundedJson outer = parseBoundedJson(stored);
  if (!outer.ok() || !outer.value.is_string()) return std::nullopt;
  const BoundedJson map = parseBoundedJson(outer.value.get_ref<const std::string &>(), 1);
  if (!map.ok() || !map.value.is_object()) return std::nullopt;
  Marks marks;
  marks.reserve(std::min(map.value.size(), cap));
  for (const auto &[k, v] : map.value.items()) {
    if (!v.is_number() || k.empty() || k.size() > kMaxReadMapKeyBytes) return std::nullopt;
    std::int64_t time = 0;
    if (v.is_number_float()) {
      const double d = v.get<double>();
      if (!std::isfinite(d) || std::fabs(d) > 9e15) return std::nullopt;
      time = static_cast<std::int64_t>(d);  // the app drops fractions the same way
    } else if (v.is_number_unsigned()) {
      time = static_cast<std::int64_t>(std::min<std::uint64_t>(
          v.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
    } else {
      time = v.get<std::int64_t>();
    }
    if (marks.size() == cap) {
      *overCap = true;
      continue;
    }
    marks.emplace_back(k, time);
  }
  return marks;
}

}  // namespace

std::optional<std::string> mergeReadMap(const std::string &existing, const std::string &incoming) {
  bool overCap = false;
  const std::optional<Marks> in = decodeReadMap(incoming, kMaxReadMapSections, &overCap);
  if (!in || overCap) return std::nullopt;
  // A stored map from before the cap keeps its first marks.
  Marks merged = decodeReadMap(existing, kMaxReadMapSections, &overCap).value_or(Marks());
  std::unordered_map<std::string_view, std::size_t> index;
  index.reserve(merged.size() + in->size());
  merged.reserve(std::min(merged.size() + in->size(), kMaxReadMapSections));
  for (std::size_t i = 0; i < merged.size(); ++i) index.emplace(merged[i].first, i);
  for (const auto &[key, time] : *in) {
    const auto it = index.find(key);
    if (it != index.end()) {
      merged[it->second].second = std::max(merged[it->second].second, time);
    } else if (merged.size() < kMaxReadMapSections) {
      // `merged` never grows past its reserved room, so the views stay valid.
      merged.emplace_back(key, time);
      index.emplace(merged.back().first, merged.size() - 1);
    }
  }
  std::string text = "{";
  for (const auto &[key, time] : merged) {
    if (text.size() > 1) text += ',';
    text += jsonString(key) + ':' + std::to_string(time);
  }
  text += '}';
  return jsonString(text);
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
  for (QChar c : *accountPrefix)
    if (c.unicode() < 32) {  // not one of ours: means "everything"
      accountPrefix->clear();
      *seq = 0;
      break;
    }
}
