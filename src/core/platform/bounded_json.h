#pragma once

#include "result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

namespace pw {

// The one way text from outside the program (server answers, the reader's
// files, imported files) becomes JSON. Before anything is built the text is
// held to a size cap, and its nesting to 64 levels by a linear scan that
// stops at the first bracket past the limit; only then does the JSON library
// parse it. So no deep value is ever built, copied or destroyed, and nothing
// recursive runs over an unbounded value.
//
// Objects are parsed into nlohmann::json (sorted keys, a search tree):
// ordered_json finds keys by a linear search, which an answer with a million
// keys in one object would make quadratic.
namespace BoundedJson {

inline constexpr int kMaxDepth = 64;

// Texts at least this long are parsed on a worker thread by parseAsync().
inline constexpr qsizetype kWorkerThreshold = 256 << 10;

// The deepest nesting of lists and objects in `text`, stopping (and answering
// `limit + 1`) at the first one deeper than `limit`. Brackets inside texts do
// not count. For any text the JSON parser reads, the nesting it reaches on
// the part it reads is at most this.
[[nodiscard]] int depth(QByteArrayView text, int limit = kMaxDepth);

// nullopt-like failure when the text is larger than `maxBytes`, nests deeper
// than 64 levels or is not JSON; the error says which.
[[nodiscard]] Result<nlohmann::json> parse(QByteArrayView text, qint64 maxBytes);

// The same; texts of kWorkerThreshold bytes or more are parsed on a worker
// thread (the parse touches nothing but the text), so the window keeps
// drawing while a large answer is read.
QCoro::Task<Result<nlohmann::json>> parseAsync(QByteArray text, qint64 maxBytes);

} // namespace BoundedJson

} // namespace pw
