#include "http/text_find.hpp"

// Matching compares one folded character with one, which keeps every match a run of whole
// characters of the text itself and makes an extended query's matches a subset of the shorter
// query's: the refinement a keystroke relies on. Full folding ("ß" to "ss") would break both.
#include <algorithm>
#include <array>
#include <cstring>

#include <unicode/uchar.h>

#include "model/text.hpp"

namespace larkspan {
namespace {

// The only characters outside ASCII whose simple folding lands in it.
constexpr char32_t KELVIN_SIGN = 0x212A; // folds to 'k'
constexpr char32_t LONG_S = 0x017F;      // folds to 's'

char32_t ascii_fold(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

char32_t fold(char32_t c) {
    if (c < 0x80) return ascii_fold(c);
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

// The character at i of valid UTF-8 and its length. Bytes of invalid text count one each.
char32_t decode(std::string_view text, std::size_t i, std::size_t& length) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    const auto cont = [&](std::size_t k) {
        return i + k < text.size() ? static_cast<char32_t>(static_cast<unsigned char>(text[i + k]) & 0x3F) : 0;
    };
    if (b0 < 0x80) {
        length = 1;
        return b0;
    }
    if (b0 >= 0xC0 && b0 < 0xE0 && i + 1 < text.size()) {
        length = 2;
        return (b0 & 0x1Fu) << 6 | cont(1);
    }
    if (b0 >= 0xE0 && b0 < 0xF0 && i + 2 < text.size()) {
        length = 3;
        return (b0 & 0x0Fu) << 12 | cont(1) << 6 | cont(2);
    }
    if (b0 >= 0xF0 && i + 3 < text.size()) {
        length = 4;
        return (b0 & 0x07u) << 18 | cont(1) << 12 | cont(2) << 6 | cont(3);
    }
    length = 1;
    return 0xFFFD;
}

struct FoldedQuery {
    std::vector<char32_t> folded;
    bool ascii = true; // every folded character is ASCII
};

FoldedQuery fold_query(std::string_view query) {
    FoldedQuery out;
    for (std::size_t i = 0; i < query.size();) {
        std::size_t length = 1;
        const char32_t c = fold(decode(query, i, length));
        out.ascii = out.ascii && c < 0x80;
        out.folded.push_back(c);
        i += length;
    }
    return out;
}

// Where the folded query matches the text at i, its end; else 0 (a match is never empty).
std::size_t folded_match_end(std::string_view text, std::size_t i, const FoldedQuery& query) {
    for (char32_t want : query.folded) {
        if (i >= text.size()) return 0;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (ascii_fold(byte) != want) return 0;
            ++i;
            continue;
        }
        std::size_t length = 1;
        if (fold(decode(text, i, length)) != want) return 0;
        i += length;
    }
    return i;
}

// The bytes that may start a character folding to the query's first one.
std::array<bool, 256> first_bytes(char32_t first) {
    std::array<bool, 256> table{};
    if (first >= 0x80) {
        for (int b = 0xC0; b < 0x100; ++b)
            table[static_cast<std::size_t>(b)] = true;
        return table;
    }
    table[first] = true;
    if (first >= 'a' && first <= 'z') table[first - ('a' - 'A')] = true;
    if (first == 'k') table[0xE2] = true; // KELVIN SIGN's lead byte
    if (first == 's') table[0xC5] = true; // LONG S's lead byte
    return table;
}

void scan_folded(std::string_view text, const FoldedQuery& query, std::vector<TextMatch>& out) {
    const std::array<bool, 256> starts = first_bytes(query.folded.front());
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!starts[data[i]]) continue;
        if (const std::size_t end = folded_match_end(text, i, query)) out.push_back({i, end});
    }
}

void scan_exact(std::string_view text, std::string_view query, std::vector<TextMatch>& out) {
    for (std::size_t at = text.find(query); at != std::string_view::npos; at = text.find(query, at + 1))
        out.push_back({at, at + query.size()});
}

std::vector<TextMatch> leftmost_without_overlap(const std::vector<TextMatch>& candidates) {
    std::vector<TextMatch> matches;
    matches.reserve(candidates.size());
    std::size_t free_from = 0;
    for (const TextMatch& m : candidates) {
        if (m.begin < free_from) continue;
        matches.push_back(m);
        free_from = m.end;
    }
    return matches;
}

// UTF-16 code units of the UTF-8 bytes [from, to): one per character, two for four-byte ones.
std::size_t utf16_units(const unsigned char* from, const unsigned char* to) {
    std::size_t units = 0;
    for (; from < to; ++from)
        units += (*from & 0xC0) != 0x80 ? 1 + (*from >= 0xF0) : 0;
    return units;
}

} // namespace

FindResult find_in_text(std::string_view text, std::string_view raw_query, bool match_case, const FindResult* previous) {
    FindResult result;
    result.query = to_valid_utf8(raw_query);
    result.match_case = match_case;
    if (result.query.empty()) return result;
    const std::string_view query = result.query;
    const FoldedQuery folded = match_case ? FoldedQuery{} : fold_query(query);

    const bool refine = previous != nullptr && previous->match_case == match_case && !previous->query.empty() &&
                        query.starts_with(previous->query);
    if (refine) {
        result.candidates.reserve(previous->candidates.size());
        for (const TextMatch& m : previous->candidates) {
            if (match_case) {
                if (text.substr(m.begin, query.size()) == query) result.candidates.push_back({m.begin, m.begin + query.size()});
            } else if (const std::size_t end = folded_match_end(text, m.begin, folded)) {
                result.candidates.push_back({m.begin, end});
            }
        }
    } else if (match_case) {
        scan_exact(text, query, result.candidates);
    } else {
        scan_folded(text, folded, result.candidates);
    }
    result.matches = leftmost_without_overlap(result.candidates);
    return result;
}

std::size_t match_index_from(const FindResult& result, std::size_t byte_offset) {
    const auto it = std::ranges::upper_bound(result.matches, byte_offset, {}, &TextMatch::end);
    return static_cast<std::size_t>(it - result.matches.begin());
}

std::vector<ViewerRange> to_viewer_ranges(std::string_view text, std::span<const TextMatch> matches) {
    std::vector<ViewerRange> out;
    out.reserve(matches.size());
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t byte = 0, unit = 0;
    auto advance_to = [&](std::size_t target) {
        target = std::min(target, text.size());
        if (target < byte) return; // out of order: stays where it is
        unit += utf16_units(data + byte, data + target);
        byte = target;
    };
    for (const TextMatch& m : matches) {
        advance_to(m.begin);
        const std::size_t begin = unit;
        advance_to(m.end);
        out.push_back({begin, unit});
    }
    return out;
}

LineColumn line_column_of(std::string_view text, std::size_t byte_offset) {
    byte_offset = std::min(byte_offset, text.size());
    const std::string_view before = text.substr(0, byte_offset);
    const std::size_t line = static_cast<std::size_t>(std::ranges::count(before, '\n'));
    const std::size_t start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    return {line, utf16_units(data + start, data + byte_offset)};
}

} // namespace larkspan
