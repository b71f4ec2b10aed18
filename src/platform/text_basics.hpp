#pragma once
// Byte-level text helpers that the markup reader and the program's records both need. The ones
// that readers call per byte or per escape are inline.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace larkspan {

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

// The well-formed UTF-8 sequence at p, n > 0 bytes left (no overlong form, no surrogate, nothing
// above U+10FFFF): its length, or else the negated length of its maximal ill-formed prefix (at
// least 1), which is what one U+FFFD replaces under Unicode's recommended practice.
inline int utf8_sequence(const unsigned char* p, std::size_t n) {
    const unsigned c = p[0];
    if (c < 0x80) return 1;
    int need;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i <= need; ++i) {
        if (static_cast<std::size_t>(i) >= n || p[i] < lo || p[i] > hi) return -i;
        lo = 0x80;
        hi = 0xBF;
    }
    return need + 1;
}

// The code point of a sequence that utf8_sequence measured as well-formed.
inline char32_t decode_utf8(const unsigned char* p, int length) {
    if (length == 1) return p[0];
    char32_t c = p[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        c = (c << 6) | (p[i] & 0x3F);
    return c;
}

inline constexpr std::array<std::int8_t, 256> HEX_DIGIT_VALUES = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    return values;
}();

// The value of one hex digit (either case), or -1.
inline int hex_digit_value(char c) {
    return HEX_DIGIT_VALUES[static_cast<unsigned char>(c)];
}

// Four hex digits at s (the caller has checked there are four), or -1.
inline int hex4(const char* s) {
    const int a = hex_digit_value(s[0]);
    const int b = hex_digit_value(s[1]);
    const int c = hex_digit_value(s[2]);
    const int d = hex_digit_value(s[3]);
    if ((a | b | c | d) < 0) return -1;
    return (a << 12) | (b << 8) | (c << 4) | d;
}

// UTF-16 surrogates: JSON's escapes carry a code point above U+FFFF as a pair of them.
inline bool is_leading_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool is_trailing_surrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
inline char32_t combine_surrogates(char32_t leading, char32_t trailing) {
    return 0x10000 + ((leading - 0xD800) << 10) + (trailing - 0xDC00);
}

// The one case-insensitive comparison of the program (names of headers, schemes, markup values):
// A-Z and a-z are taken as equal; other bytes must match exactly.
[[nodiscard]] bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

} // namespace larkspan
