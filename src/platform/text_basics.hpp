#pragma once
// Byte-level text helpers that the markup reader and the program's records both need.
#include <string>
#include <string_view>

namespace larkspan::platform {

// Writes the UTF-8 form of a code point (at most U+10FFFF) to out, which has room for four bytes,
// and returns how many bytes it wrote. Inline: the JSON reader and layout call it per escape.
inline int encode_utf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

inline void append_utf8(std::string& out, char32_t c) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(encode_utf8(c, bytes)));
}

// Compares with A-Z and a-z taken as equal; other bytes must match exactly.
[[nodiscard]] bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

} // namespace larkspan::platform
