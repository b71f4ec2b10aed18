/*
 * Checks, repairs and trims UTF-8, and lowers or compares ASCII letters. sequence_length judges
 * one sequence at a time and drives both trimming and repair, while is_valid_utf8 applies the same
 * byte ranges in a faster loop of its own. to_valid_utf8 relies on both, so a change to the
 * accepted ranges has to be made in both places.
 */
#include "model/text.hpp"

#include "platform/text_basics.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

namespace larkspan {
namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or the negated length of its
// maximal invalid prefix (always at least 1 byte), following Unicode's recommended practice.
int sequence_length(std::string_view s) {
    // Reads the first byte unchecked, so callers pass a non-empty view.
    const auto b0 = static_cast<std::uint8_t>(s[0]);
    if (b0 < 0x80) return 1;
    int need;
    // These bounds apply to the second byte alone, where overlong forms, surrogates and values
    // past U+10FFFF show: ED A0 exceeds 9F and gives -1. Later bytes get the plain 80 to BF range.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) need = 1;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else
        return -1;
    for (int i = 1; i <= need; ++i) {
        // The i bytes accepted so far are the invalid prefix: a text ending in E2 82 gives -2,
        // while E2 41 gives -1 and leaves the 41 to be read as a letter.
        if (static_cast<std::size_t>(i) >= s.size()) return -i;
        const auto b = static_cast<std::uint8_t>(s[i]);
        if (b < lo || b > hi) return -i;
        lo = 0x80;
        hi = 0xBF;
    }
    return need + 1;
}

char32_t decode(std::string_view s, int length) {
    const auto b0 = static_cast<std::uint8_t>(s[0]);
    if (length == 1) return b0;
    // The shift leaves the payload bits of the lead byte: length 3 keeps 0F, so E3 80 80 starts at
    // 3 and becomes U+3000. The length must come from a successful sequence_length.
    char32_t c = b0 & (0x7F >> length);
    for (int i = 1; i < length; ++i) c = (c << 6) | (static_cast<std::uint8_t>(s[i]) & 0x3F);
    return c;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

} // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const int n = sequence_length(text.substr(begin));
        if (n < 0 || !is_white_space(decode(text.substr(begin), n))) break;
        begin += static_cast<std::size_t>(n);
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last character: at most three continuation bytes.
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80)
            --start;
        const int n = sequence_length(text.substr(start, end - start));
        // The sequence must fill the whole stretch up to `end`. A stray 80 after "A" steps back to
        // the A, whose length 1 is not 2, so trimming stops and both stay.
        if (n != static_cast<int>(end - start) || !is_white_space(decode(text.substr(start), n))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool is_valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    // Bodies are mostly ASCII: eight bytes at a time while no byte has its top bit set, then the
    // exact rules (no overlong forms, no surrogates, nothing past U+10FFFF) for each sequence.
    constexpr std::uint64_t TOP_BITS = 0x8080808080808080u;
    // Tests the bound before the byte, so a sequence cut off by the end fails instead of reading
    // past it.
    auto continuation = [&](std::size_t at) { return at < n && (p[at] & 0xC0) == 0x80; };
    while (i < n) {
        for (std::uint64_t word; i + 8 <= n; i += 8) {
            std::memcpy(&word, p + i, 8);
            // On little-endian the lowest set bit belongs to the earliest byte: a high third byte
            // sets bit 23, and 23 / 8 moves i on by 2. Other byte orders leave i to the byte loop
            // below.
            if (const std::uint64_t high = word & TOP_BITS; high != 0) {
                // Straight to the first byte with its top bit set.
                if constexpr (std::endian::native == std::endian::little)
                    i += static_cast<std::size_t>(std::countr_zero(high)) / 8;
                break;
            }
        }
        while (i < n && p[i] < 0x80)
            ++i;
        if (i >= n) return true;
        const unsigned char b0 = p[i];
        if (b0 < 0xC2) return false;
        if (b0 < 0xE0) {
            if (!continuation(i + 1)) return false;
            i += 2;
        } else if (b0 < 0xF0) {
            if (i + 1 >= n) return false;
            const unsigned char b1 = p[i + 1];
            const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
            const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
            if (b1 < lo || b1 > hi || !continuation(i + 2)) return false;
            i += 3;
        } else if (b0 < 0xF5) {
            if (i + 1 >= n) return false;
            const unsigned char b1 = p[i + 1];
            const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
            const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
            if (b1 < lo || b1 > hi || !continuation(i + 2) || !continuation(i + 3)) return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

std::string to_valid_utf8(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 16);
    std::size_t i = 0;
    while (i < bytes.size()) {
        const int n = sequence_length(bytes.substr(i));
        if (n > 0) {
            out.append(bytes.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
        } else {
            out.append("\xEF\xBF\xBD");
            // The negated length is at least 1, so the loop advances on invalid input too.
            i += static_cast<std::size_t>(-n);
        }
    }
    return out;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    // Bytes of multi-byte characters lie outside A to Z and pass unchanged, so valid UTF-8 stays
    // valid.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return platform::equals_ignoring_ascii_case(a, b);
}

} // namespace larkspan
