#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <string>

namespace pw {

// Reads the top-level object of a preferences file in one pass. Each member is
// handed over as a value the store holds (text, integer, boolean, real), or as
// the JSON text of a value it does not hold (null, a list, an object, a number
// beyond the range of a real, a text that is not valid Unicode); only a text
// that breaks the JSON grammar (or nests deeper than 64 levels) fails as a
// whole. Linear in the size of the text. The caller bounds the size.
class TolerantJsonReader
{
  public:
    // Lists and objects deeper than this (the top level is 1) fail the read.
    static constexpr int maxDepth = 64;

    struct Member
    {
        std::string key;
        nlohmann::json value;
        std::string aside;  // non-empty when the value is set aside
        std::string rawKey; // the key as written, quotes included, when it is not valid Unicode
    };

    TolerantJsonReader(const char *begin, const char *end) : m_p(begin), m_end(end) {}

    // Hands each member to `sink` (callable with Member&&) in file order.
    // False with error() on a grammar fault; members before it were handed over.
    template <typename Sink> bool readObject(Sink &&sink)
    {
        ws();
        if (!eat('{'))
            return fail("top level is not an object");
        ws();
        if (eat('}'))
            return trailer();
        while (true) {
            Member m;
            if (!member(m))
                return false;
            sink(std::move(m));
            ws();
            if (eat(','))
                continue;
            if (eat('}'))
                return trailer();
            return fail("expected ',' or '}'");
        }
    }

    const QString &error() const { return m_error; }

  private:
    bool fail(const char *what);
    bool eat(char c)
    {
        if (m_p != m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    void ws()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool trailer();
    // A key, its colon and its value.
    bool member(Member &m);
    // A member's value at depth 1.
    bool value(Member &m);
    bool literal(const char *word);
    // A number by the JSON grammar; `out` stays null when it is beyond what a
    // 64-bit integer or a finite real can hold.
    bool number(nlohmann::json &out);
    bool u4(unsigned *cp);
    // At the opening quote. Decodes into *out when given; *valid turns false
    // for a text that is not valid Unicode (bad UTF-8, a lone surrogate, a bad
    // escape, a raw control character), which is still read to its end.
    bool string(std::string *out, bool *valid);
    // Checks and skips a list or object at `depth` (the top level is 1).
    bool skipNested(int depth);

    const char *m_p;
    const char *const m_end;
    QString m_error;
};

} // namespace pw
