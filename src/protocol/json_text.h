#pragma once

#include <string_view>

namespace pw {

// Appends `utf8` escaped as the inside of a JSON string (no quotes): the same
// text the JSON library writes for valid UTF-8, but copying unescaped runs
// whole, since long texts full of quotes (the read map) are written often.
// `Out` is std::string or QByteArray.
template <typename Out> void appendJsonEscaped(Out &out, std::string_view utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    size_t run = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.data() + run, decltype(out.size())(i - run));
        run = i + 1;
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            out.append("\\u00");
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xf]);
        }
    }
    out.append(utf8.data() + run, decltype(out.size())(utf8.size() - run));
}

} // namespace pw
