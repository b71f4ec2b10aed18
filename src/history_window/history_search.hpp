#pragma once
// The search behind the history window: lower-cased texts of every entry, made once when the
// window loads its copies, so that a keystroke only scans.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace larkspan::ui {

// Appends the text lower-cased by the full Unicode case mapping of the root locale.
void append_unicode_lower(std::string& out, std::string_view text);
[[nodiscard]] std::string unicode_lower(std::string_view text);

// The query as it is matched: trimmed of white space, then lower-cased.
[[nodiscard]] std::string search_key(std::string_view query);

// The lower-cased searchable fields of many records in one text. Each field ends with a byte
// that UTF-8 never holds, so a match never spans two fields or two records.
struct SearchIndex {
    std::string text;
    std::vector<std::size_t> starts{0}; // record i spans [starts[i], starts[i + 1])
    bool operator==(const SearchIndex&) const = default;
};

void append_entry_fields(std::string& out, const HistoryEntry& entry);
[[nodiscard]] SearchIndex index_history(const std::vector<HistoryEntry>& history);
[[nodiscard]] SearchIndex index_favorites(const std::vector<Favorite>& favorites);

struct Matches {
    std::size_t count = 0;
    std::vector<std::size_t> first; // the first `limit` matching records, in order
};

// An empty key matches every record.
[[nodiscard]] Matches find_matches(const SearchIndex& index, std::string_view key, std::size_t limit);

} // namespace larkspan::ui
