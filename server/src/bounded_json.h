#pragma once
// JSON from a client, read with bounds before anything is kept: at most 64
// levels of nesting, each object's keys checked for repeats through a hash set
// (linear in the number of keys), and no text holding U+0000. The parser is
// nlohmann's SAX reader (iterative, no recursion), building an ordered_json
// whose objects are filled without the ordered map's linear lookups. What it
// returns may be dumped again: its depth is bounded.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

inline constexpr int kMaxJsonDepth = 64;

enum class JsonRefusal
{
    None,
    NotJson,
    TooDeep,
    DuplicateKey,
    TextWithNul
};

struct BoundedJson
{
    nlohmann::ordered_json value;
    JsonRefusal refusal = JsonRefusal::None;
    [[nodiscard]] bool ok() const { return refusal == JsonRefusal::None; }
};

[[nodiscard]] BoundedJson parseBoundedJson(std::string_view text, int maxDepth = kMaxJsonDepth);

// The error code sent back for a refusal ("body_too_deep", ...); `notJson` for
// NotJson and for None (a body read but of the wrong shape).
[[nodiscard]] std::string refusalCode(JsonRefusal refusal, const char *notJson);
