/*
 * Reads JSON object members one at a time and keeps what it cannot use as raw text instead of
 * refusing the input. member() takes a key and hands over to value(), which picks by the first
 * character: a sound text, boolean or number is decoded into `value`, while null, arrays, objects,
 * damaged texts and numbers out of range go to `aside` as written. The methods share the cursor
 * m_p, which moves towards m_end, and a false return means broken syntax, with the first reason
 * kept in m_error. trailer() belongs after the object has been closed.
 */
#include "tolerant_json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pw {

using json = nlohmann::json;

namespace {

int hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expects a code point up to 0x10FFFF that is no surrogate; string() sees to that before calling.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string &out, unsigned cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Length of the valid UTF-8 sequence at p (lead byte >= 0x80), 0 if invalid.
int utf8Length(const unsigned char *p, const unsigned char *end)
{
    const unsigned c = p[0];
    int n;
    unsigned min;
    unsigned cp;
    // C0 and C1 are left out as lead bytes because they could only spell values below 0x80, which
    // have a one-byte form.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        min = 0x80;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        min = 0x800;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        min = 0x10000;
        cp = c & 0x07;
    } else
        return 0;
    if (end - p < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Refuses longer spellings than needed, surrogates and values past the Unicode range: E0 80 80
    // gives 0, below `min` 0x800, and ED A0 80 gives 0xD800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

bool TolerantJsonReader::fail(const char *what)
{
    // The innermost failure is reported first and is the most exact, so later ones do not replace
    // it. The constant false lets callers write `return fail(...)`.
    if (m_error.isEmpty())
        m_error = QString::fromLatin1(what);
    return false;
}

bool TolerantJsonReader::trailer()
{
    ws();
    return m_p == m_end || fail("text after the object");
}

bool TolerantJsonReader::member(Member &m)
{
    ws();
    if (m_p == m_end || *m_p != '"')
        return fail("expected a key");
    std::string key;
    bool keyValid = true;
    const char *keyStart = m_p;
    if (!string(&key, &keyValid))
        return false;
    if (!keyValid) { // shown as far as it can be; written back as it was
        // fromUtf8 puts the replacement character in place of bad bytes, so `key` is proper UTF-8.
        // The exact spelling, quotes included, survives only in rawKey.
        key = QString::fromUtf8(key.data(), qsizetype(key.size())).toStdString();
        m.rawKey.assign(keyStart, m_p);
    }
    ws();
    if (!eat(':'))
        return fail("expected ':'");
    ws();
    m.key = std::move(key);
    return value(m);
}

bool TolerantJsonReader::value(Member &m)
{
    const char *start = m_p;
    if (m_p == m_end)
        return fail("expected a value");
    switch (*m_p) {
    case '"': {
        std::string s;
        bool valid = true;
        if (!string(&s, &valid))
            return false;
        if (valid)
            m.value = std::move(s);
        else
            m.aside.assign(start, m_p);
        return true;
    }
    case 't':
    case 'f': {
        const bool t = *m_p == 't';
        if (!literal(t ? "true" : "false"))
            return false;
        m.value = t;
        return true;
    }
    case 'n':
        if (!literal("null"))
            return false;
        m.aside = "null";
        return true;
    case '[':
    case '{':
        // Depth 2, since the object that holds this member is level 1.
        if (!skipNested(2))
            return false;
        m.aside.assign(start, m_p);
        return true;
    default:
        if (!number(m.value))
            return false;
        // number() leaves its output untouched when no type can hold the value, so this test needs
        // m.value to be null on entry.
        if (m.value.is_null()) // out of range
            m.aside.assign(start, m_p);
        return true;
    }
}

bool TolerantJsonReader::literal(const char *word)
{
    // What follows the word is not looked at: "truex" passes here and leaves the x for the next
    // token's check.
    const size_t n = std::strlen(word);
    if (size_t(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
        return fail("invalid literal");
    m_p += n;
    return true;
}

// Checks the JSON number grammar first and converts afterwards, so false means bad syntax and a
// number too large still returns true. After a leading 0 no further digit is taken: "01" stops
// before the 1.
bool TolerantJsonReader::number(json &out)
{
    const char *start = m_p;
    auto digits = [this] {
        const char *s = m_p;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p - s;
    };
    eat('-');
    if (m_p == m_end)
        return fail("invalid number");
    if (*m_p == '0')
        ++m_p;
    else if (digits() == 0)
        return fail("invalid number");
    bool integral = true;
    if (eat('.')) {
        integral = false;
        if (digits() == 0)
            return fail("invalid number");
    }
    if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
        integral = false;
        ++m_p;
        if (!eat('+'))
            eat('-');
        if (digits() == 0)
            return fail("invalid number");
    }
    // Signed 64-bit is tried first, then unsigned, so whole numbers up to 18446744073709551615
    // stay exact. Larger ones fall through to double and may lose digits.
    if (integral) {
        std::int64_t i = 0;
        if (std::from_chars(start, m_p, i).ec == std::errc()) {
            out = i;
            return true;
        }
        std::uint64_t u = 0;
        if (*start != '-' && std::from_chars(start, m_p, u).ec == std::errc()) {
            out = u;
            return true;
        }
    }
    double d = 0;
    const auto r = std::from_chars(start, m_p, d);
    // For 1e400 the conversion fails and `out` stays as it came, which value() takes as the sign
    // to keep the raw text.
    if (r.ec == std::errc() && std::isfinite(d))
        out = d;
    return true;
}

// Reads four hex digits, "00e9" giving 0xE9. The cursor moves only when all four are good, so
// after a failure string() goes on with those characters as plain text and still sees a closing
// quote among them.
bool TolerantJsonReader::u4(unsigned *cp)
{
    if (m_end - m_p < 4)
        return false;
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = hex(m_p[i]);
        if (h < 0)
            return false;
        v = v * 16 + unsigned(h);
    }
    m_p += 4;
    *cp = v;
    return true;
}

// Expects m_p on the opening quote, which the callers check. Damage inside the text only clears
// `*valid`, and reading goes on to the closing quote; a missing end is the one thing that fails.
// `*valid` is never set to true here, so the caller must start it so. With a null `out` the text
// is just skipped.
bool TolerantJsonReader::string(std::string *out, bool *valid)
{
    ++m_p; // opening quote
    const char *run = m_p;
    auto flush = [&] {
        if (out)
            out->append(run, m_p);
    };
    while (true) {
        if (m_p == m_end)
            return fail("unterminated text");
        const auto c = static_cast<unsigned char>(*m_p);
        if (c == '"') {
            flush();
            ++m_p;
            return true;
        }
        if (c == '\\') {
            // Plain characters are copied in runs; the run before the backslash must go out before
            // the decoded character does.
            flush();
            ++m_p;
            if (m_p == m_end)
                return fail("unterminated text");
            const char e = *m_p++;
            switch (e) {
            case '"':
                if (out)
                    out->push_back('"');
                break;
            case '\\':
                if (out)
                    out->push_back('\\');
                break;
            case '/':
                if (out)
                    out->push_back('/');
                break;
            case 'b':
                if (out)
                    out->push_back('\b');
                break;
            case 'f':
                if (out)
                    out->push_back('\f');
                break;
            case 'n':
                if (out)
                    out->push_back('\n');
                break;
            case 'r':
                if (out)
                    out->push_back('\r');
                break;
            case 't':
                if (out)
                    out->push_back('\t');
                break;
            case 'u': {
                unsigned cp = 0;
                if (!u4(&cp)) {
                    *valid = false;
                    break;
                }
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned lo = 0;
                    if (m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
                        m_p += 2;
                        if (u4(&lo) && lo >= 0xDC00 && lo <= 0xDFFF) {
                            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 +
                            // 0x200 = 0x1F600.
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                        } else {
                            *valid = false;
                            break;
                        }
                    } else {
                        *valid = false;
                        break;
                    }
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    *valid = false;
                    break;
                }
                if (out)
                    appendUtf8(*out, cp);
                break;
            }
            default:
                *valid = false;
            }
            // The next run starts behind the escape, otherwise its raw spelling would be copied as
            // well.
            run = m_p;
            continue;
        }
        if (c < 0x20) {
            *valid = false;
            ++m_p;
            continue;
        }
        if (c >= 0x80) {
            const int n = utf8Length(reinterpret_cast<const unsigned char *>(m_p),
                                     reinterpret_cast<const unsigned char *>(m_end));
            // Only one byte is passed over after a bad sequence, so a quote directly behind a
            // stray lead byte still ends the text.
            if (n == 0) {
                *valid = false;
                ++m_p;
            } else {
                m_p += n;
            }
            continue;
        }
        ++m_p;
    }
}

// Steps over an array or object, checking its syntax but storing nothing; value() copies the raw
// span afterwards. Each level is one recursive call, so the depth limit also bounds the stack
// used.
bool TolerantJsonReader::skipNested(int depth)
{
    if (depth > maxDepth)
        return fail("nesting deeper than 64 levels");
    const char close = *m_p == '[' ? ']' : '}';
    const bool object = close == '}';
    ++m_p;
    ws();
    if (eat(close))
        return true;
    while (true) {
        ws();
        if (object) {
            // Damaged text in here is no error, because the whole span is kept as it was written.
            bool ignored = true;
            if (m_p == m_end || *m_p != '"')
                return fail("expected a key");
            if (!string(nullptr, &ignored))
                return false;
            ws();
            if (!eat(':'))
                return fail("expected ':'");
            ws();
        }
        if (m_p == m_end)
            return fail("expected a value");
        bool ignored = true;
        json ignoredNumber;
        switch (*m_p) {
        case '"':
            if (!string(nullptr, &ignored))
                return false;
            break;
        case 't':
            if (!literal("true"))
                return false;
            break;
        case 'f':
            if (!literal("false"))
                return false;
            break;
        case 'n':
            if (!literal("null"))
                return false;
            break;
        case '[':
        case '{':
            if (!skipNested(depth + 1))
                return false;
            break;
        default:
            if (!number(ignoredNumber))
                return false;
        }
        ws();
        // A comma must be followed by another item: in "[1,]" the bracket reaches number() and is
        // refused, and in an object the closing brace is not a key.
        if (eat(','))
            continue;
        if (eat(close))
            return true;
        return fail("expected ',' or a closing bracket");
    }
}

} // namespace pw
