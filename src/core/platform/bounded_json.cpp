/*
 * Puts two cheap tests before the JSON library: the length first, then one pass of depth() over
 * the bytes. parseAsync() goes through the same parse() and only chooses the thread it runs on.
 */
#include "bounded_json.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace pw::BoundedJson {

int depth(QByteArrayView text, int limit)
{
    int level = 0;
    int deepest = 0;
    bool inText = false;
    const char *p = text.data();
    const char *const end = p + text.size();
    for (; p != end; ++p) {
        const char c = *p;
        if (inText) {
            // The byte after a backslash is skipped, so an escaped quote does not end the text.
            if (c == '\\') {
                if (++p == end)
                    break;
            } else if (c == '"') {
                inText = false;
            }
            continue;
        }
        // For [{"a":"["}] the level goes to 1 and 2, the quoted bracket is passed over, and the
        // answer is 2.
        switch (c) {
        case '"':
            inText = true;
            break;
        case '[':
        case '{':
            if (++level > deepest) {
                deepest = level;
                if (deepest > limit)
                    return deepest;
            }
            break;
        // The two kinds are not matched against each other; "[}" counts as closed here and is left
        // for the parser to reject.
        case ']':
        case '}':
            // A closer without an opener ends the parser's reading there.
            if (level == 0)
                return deepest;
            --level;
            break;
        default:
            break;
        }
    }
    return deepest;
}

Result<nlohmann::json> parse(QByteArrayView text, qint64 maxBytes)
{
    using R = Result<nlohmann::json>;
    // A negative maxBytes switches the size cap off; the nesting limit still holds.
    if (maxBytes >= 0 && text.size() > maxBytes)
        return R::failure(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    if (depth(text) > kMaxDepth)
        return R::failure(QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth));
    // The last argument turns exceptions off, so bad input comes back as a discarded value.
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded())
        return R::failure(QStringLiteral("not JSON"));
    return R::success(std::move(doc));
}

QCoro::Task<Result<nlohmann::json>> parseAsync(QByteArray text, qint64 maxBytes)
{
    // An oversized text is refused by its length alone, so it is not worth a thread.
    if (text.size() < kWorkerThreshold || (maxBytes >= 0 && text.size() > maxBytes))
        co_return parse(text, maxBytes);
    // The worker owns its copy of the (implicitly shared, never written) text.
    auto parsed = QtConcurrent::run([text, maxBytes] { return parse(text, maxBytes); });
    co_return co_await parsed;
}

} // namespace pw::BoundedJson
