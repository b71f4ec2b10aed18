#pragma once
// Find in a shown text: every match of a query, as byte ranges and as the text viewer's offsets.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan {

struct TextMatch {
    std::size_t begin = 0, end = 0; // byte offsets into the text, end exclusive
    bool operator==(const TextMatch&) const = default;
};

struct FindResult {
    std::string query; // as searched: valid UTF-8
    bool match_case = false;
    // The matches the viewer shows: in order, none overlapping the one before (leftmost first).
    std::vector<TextMatch> matches;
    // Every place the query matches, overlapping ones too: what a longer query refines.
    std::vector<TextMatch> candidates;
    bool operator==(const FindResult&) const = default;
};

// All matches of `query` in the UTF-8 `text`. Without `match_case`, characters compare by Unicode
// simple case folding, one character for one (so "K" finds the Kelvin sign and "ß" does not find
// "ss"); ASCII text and queries take a byte path. With `previous` (a result on the same text),
// a query that extends previous's query with the same case setting checks only previous's
// candidates. An empty query finds nothing.
[[nodiscard]] FindResult find_in_text(std::string_view text, std::string_view query, bool match_case,
                                      const FindResult* previous = nullptr);

// The index of the first match that ends after `byte_offset` (the one to make current after the
// query changed), or matches.size() when there is none.
[[nodiscard]] std::size_t match_index_from(const FindResult& result, std::size_t byte_offset);

// Offsets as the text viewer counts them: UTF-16 code units from the start of the text, the line
// (line feeds before it) and the column (UTF-16 code units from the line's start).
struct ViewerRange {
    std::size_t begin = 0, end = 0;
    bool operator==(const ViewerRange&) const = default;
};
struct LineColumn {
    std::size_t line = 0, column = 0;
    bool operator==(const LineColumn&) const = default;
};

// The matches in viewer offsets, in one pass over the text. `matches` must be in order.
[[nodiscard]] std::vector<ViewerRange> to_viewer_ranges(std::string_view text, std::span<const TextMatch> matches);
[[nodiscard]] LineColumn line_column_of(std::string_view text, std::size_t byte_offset);

} // namespace larkspan
