/*
 * Keeps finished sections in a list that holds their order and a hash that gives each key's
 * position in it, and turns them to and from JSON. Decoding first tries a small parser for the
 * form encode() writes, then nlohmann's event parser, which feeds Reader; both store through
 * mark(). A sync value is the same JSON text wrapped once more as a JSON string. The server's
 * merge unwraps both sides, checks the incoming one and joins them with mergeLater(). Entries are
 * not removed or reordered, so the positions in the hash stay valid.
 */
#include "protocol/read_map.h"

#include "protocol/json_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace pw {

namespace {

// Reads the flat object straight into a ReadMap. A DOM of ordered_json would
// search its keys linearly on every insert, which a long reading history makes
// quadratic.
class Reader
{
  public:
    using json = nlohmann::json;

    // Entries go into `out` while the text is being read, so after a failed parse it may hold the
    // first part of the map and must be dropped.
    explicit Reader(ReadMap &out) : m_out(out) {}

    // A handler that answers false ends the parse, and decode() then gives nullopt. This is how
    // null, booleans, strings and arrays are refused as values.
    bool null() { return false; }
    bool boolean(bool) { return false; }
    bool number_integer(json::number_integer_t v) { return put(qint64(v)); }
    bool number_unsigned(json::number_unsigned_t v)
    {
        // Unsigned values reach 2^64 - 1; those above 2^63 - 1 would turn negative in the cast, so
        // they are held at the maximum.
        return put(v > json::number_unsigned_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                                   : qint64(v));
    }
    bool number_float(json::number_float_t v, const json::string_t &)
    {
        // Cuts toward zero: 1.9 becomes 1 and -1.9 becomes -1.
        const double t = std::trunc(v);
        // 2^63 is exact as a double, while the largest qint64, 2^63 - 1, is not. Hence >= at the
        // upper end and < at the lower, where -2^63 itself still fits. Casting a double outside
        // the range would be undefined.
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (t >= limit)
            return put(std::numeric_limits<qint64>::max());
        if (t < -limit)
            return put(std::numeric_limits<qint64>::min());
        return put(qint64(t));
    }
    bool string(json::string_t &) { return false; }
    bool binary(json::binary_t &) { return false; }
    bool start_object(std::size_t)
    {
        // Refuses an object given as a value, which arrives at depth 1.
        if (m_depth != 0 || m_done)
            return false;
        ++m_depth;
        return true;
    }
    bool key(json::string_t &k)
    {
        // The key waits here until its number arrives in put().
        m_key = QString::fromUtf8(k.data(), qsizetype(k.size()));
        m_haveKey = true;
        return true;
    }
    bool end_object()
    {
        --m_depth;
        m_done = true;
        return true;
    }
    bool start_array(std::size_t) { return false; }
    bool end_array() { return false; }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

  private:
    bool put(qint64 v)
    {
        // A bare number as the whole text, such as 5, arrives at depth 0.
        if (m_depth != 1 || !m_haveKey)
            return false; // a number outside an object
        m_out.mark(m_key, v);
        m_haveKey = false;
        return true;
    }

    ReadMap &m_out;
    QString m_key;
    bool m_haveKey = false;
    int m_depth = 0;
    bool m_done = false;
};

// The form encode() writes: {"key":123,...} with plain ASCII keys, no white
// space, integers only. Gives up (false) on anything else, and the full JSON
// reader takes over; so it never accepts a text that reader would refuse.
bool decodeCompact(const QByteArray &text, ReadMap &out)
{
    const char *p = text.constData();
    const char *const end = p + text.size();
    if (p == end || *p++ != '{')
        return false;
    // The empty map "{}" is accepted only if nothing follows the brace.
    if (p != end && *p == '}')
        return p + 1 == end;
    while (true) {
        if (p == end || *p++ != '"')
            return false;
        const char *keyStart = p;
        while (p != end && *p != '"') {
            const auto c = static_cast<unsigned char>(*p);
            // An escape would have to be decoded, and bytes from 0x80 on mean different things in
            // UTF-8 and Latin-1. With both refused, fromLatin1() below gives the right key.
            if (c < 0x20 || c >= 0x80 || c == '\\')
                return false;
            ++p;
        }
        if (p == end)
            return false;
        const QString key = QString::fromLatin1(keyStart, p - keyStart);
        ++p; // closing quote
        if (p == end || *p++ != ':')
            return false;
        bool negative = false;
        if (p != end && *p == '-') {
            negative = true;
            ++p;
        }
        const char *digits = p;
        qint64 v = 0;
        while (p != end && *p >= '0' && *p <= '9') {
            v = v * 10 + (*p - '0');
            ++p;
        }
        const qsizetype n = p - digits;
        // Eighteen digits give at most 999999999999999999, which fits in 64 bits; longer numbers
        // go to the full reader, which holds them at the limit. "0" passes, but "07" does not,
        // since JSON forbids it.
        if (n == 0 || n > 18 || (n > 1 && *digits == '0'))
            return false; // none, possibly beyond 64 bits, or a leading zero
        out.mark(key, negative ? -v : v);
        if (p == end)
            return false;
        const char sep = *p++;
        if (sep == '}')
            return p == end;
        // After a comma the loop asks for a quote again, so a trailing comma as in {"a":1,} is
        // refused.
        if (sep != ',')
            return false;
    }
}

} // namespace

std::optional<ReadMap> ReadMap::decode(const QByteArray &utf8)
{
    {
        // A map of its own for the quick attempt, which may give up half-way: with {"a":1,"b":2.5}
        // it has already marked a as 1 and b as 2 when it meets the dot. The block drops those
        // entries, and the full reader starts from an empty map.
        ReadMap fast;
        // A compact map has about one entry per 32 bytes.
        fast.reserve(utf8.size() / 32 + 1);
        if (decodeCompact(utf8, fast))
            return fast;
    }
    ReadMap map;
    Reader reader(map);
    const bool ok = nlohmann::json::sax_parse(utf8.constBegin(), utf8.constEnd(), &reader);
    if (!ok)
        return std::nullopt;
    return map;
}

QByteArray ReadMap::encode() const
{
    QByteArray out;
    out.reserve(2 + m_entries.size() * 36);
    out.append('{');
    bool first = true;
    for (const Entry &e : m_entries) {
        if (!first)
            out.append(',');
        first = false;
        out.append('"');
        // Marks where the key's text starts, so that a key found to need escapes after some
        // characters were copied can be cut back and written again.
        const qsizetype keyAt = out.size();
        bool plain = true;
        for (const QChar ch : e.key) {
            const char16_t c = ch.unicode();
            if (c < 0x20 || c >= 0x80 || c == u'"' || c == u'\\') {
                plain = false;
                break;
            }
            out.append(char(c));
        }
        if (!plain) { // redo this key with UTF-8 and escapes
            out.truncate(keyAt);
            {
                const QByteArray key = e.key.toUtf8();
                appendJsonEscaped(out, std::string_view(key.constData(), size_t(key.size())));
            }
        }
        out.append("\":");
        char digits[24];
        // The longest value, -9223372036854775808, takes 20 characters, so 24 are enough.
        // to_chars() writes no closing zero; the length comes from r.ptr.
        const auto r = std::to_chars(digits, digits + sizeof digits, e.ms);
        out.append(digits, r.ptr - digits);
    }
    out.append('}');
    return out;
}

std::optional<ReadMap> ReadMap::fromSyncValue(const QByteArray &jsonValue)
{
    // A JSON string and nothing else: no nested value is ever built.
    const QByteArray trimmed = jsonValue.trimmed();
    if (!trimmed.startsWith('"'))
        return std::nullopt;
    // The last argument turns exceptions off: broken text gives a discarded value, which the
    // is_string() test below refuses.
    const nlohmann::json outer = nlohmann::json::parse(jsonValue.constBegin(), jsonValue.constEnd(), nullptr, false);
    if (!outer.is_string())
        return std::nullopt;
    const std::string &text = outer.get_ref<const std::string &>();
    // fromRawData() does not copy, so the bytes still belong to `outer`, which must live until
    // decode() returns. The decoded keys are copies of their own.
    return decode(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
}

QByteArray ReadMap::toSyncValue() const
{
    const QByteArray text = encode();
    QByteArray out;
    // The extra eighth is a guess at the backslashes and the 2 is for the outer quotes; a text
    // with more escapes only makes the array grow.
    out.reserve(text.size() + text.size() / 8 + 2);
    out.append('"');
    appendJsonEscaped(out, std::string_view(text.constData(), size_t(text.size())));
    out.append('"');
    return out;
}

std::optional<QByteArray> mergeReadMapSyncValues(const QByteArray &existing, const QByteArray &incoming)
{
    const std::optional<ReadMap> in = ReadMap::fromSyncValue(incoming);
    if (!in || in->size() > ReadMap::kMaxSections)
        return std::nullopt;
    for (const ReadMap::Entry &e : in->entries()) {
        // The limit counts UTF-8 bytes, not characters: 43 characters of three bytes each make 129
        // and are refused. One bad key refuses the whole incoming value.
        if (e.key.isEmpty() || e.key.toUtf8().size() > ReadMap::kMaxKeyBytes)
            return std::nullopt;
    }
    ReadMap merged;
    if (const std::optional<ReadMap> old = ReadMap::fromSyncValue(existing))
        merged.mergeLater(*old); // the first kMaxSections of an older, larger map
    // Comes second, so sections already stored keep their order and have first claim on the places
    // under the cap. With 4096 stored, a new section is dropped, but a later time for a stored one
    // is still taken.
    merged.mergeLater(*in);
    return merged.toSyncValue();
}

void ReadMap::reserve(qsizetype n)
{
    m_entries.reserve(n);
    m_index.reserve(n);
}

void ReadMap::mark(const QString &key, qint64 ms)
{
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        // Replaces the time even with an earlier one; mergeLater() is the one that compares.
        m_entries[*it].ms = ms;
        return;
    }
    // Must come before the append: the size at this moment is the position the new entry will
    // take.
    m_index.insert(key, m_entries.size());
    m_entries.append({key, ms});
}

qsizetype ReadMap::mergeLater(const ReadMap &other, qsizetype *dropped)
{
    qsizetype changed = 0;
    qsizetype left = 0;
    for (const Entry &e : other.m_entries) {
        const auto it = m_index.constFind(e.key);
        if (it == m_index.constEnd()) {
            if (m_entries.size() >= kMaxSections) {
                ++left;
                // Goes on instead of stopping, since keys further along may already be held and
                // need their later time.
                continue;
            }
            m_index.insert(e.key, m_entries.size());
            m_entries.append(e);
            ++changed;
        } else if (m_entries[*it].ms < e.ms) {
            m_entries[*it].ms = e.ms;
            ++changed;
        }
    }
    if (dropped)
        *dropped = left;
    return changed;
}

std::optional<qint64> ReadMap::value(const QString &key) const
{
    const auto it = m_index.constFind(key);
    // A missing key gives nullopt, which keeps it apart from a stored time of 0.
    if (it == m_index.constEnd())
        return std::nullopt;
    return m_entries.at(*it).ms;
}

} // namespace pw
