#include "history_window/history_search.hpp"

#include <algorithm>
#include <functional>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "model/text.hpp"

namespace larkspan::ui {
namespace {

constexpr char FIELD_END = '\xFF';

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void append_field(std::string& out, std::string_view text) {
    append_unicode_lower(out, text);
    out += FIELD_END;
}

void append_rows(std::string& out, const std::vector<KeyValue>& rows) {
    for (const auto& row : rows) {
        append_field(out, row.key);
        append_field(out, row.value);
    }
}

} // namespace

void append_unicode_lower(std::string& out, std::string_view text) {
    // Most request texts are ASCII, where the full mapping is the ASCII one.
    if (is_ascii(text)) {
        auto start = out.size();
        out += text;
        for (auto i = start; i < out.size(); ++i)
            if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
        return;
    }
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    unicode.toUTF8String(out);
}

std::string unicode_lower(std::string_view text) {
    std::string out;
    append_unicode_lower(out, text);
    return out;
}

std::string search_key(std::string_view query) { return unicode_lower(trim_white_space(query)); }

void append_entry_fields(std::string& out, const HistoryEntry& entry) {
    append_field(out, entry.method);
    append_field(out, entry.url);
    if (entry.status) append_field(out, std::to_string(*entry.status));
    if (entry.error) append_field(out, *entry.error);
    append_rows(out, entry.params);
    append_rows(out, entry.headers);
    append_rows(out, entry.cookies);
    append_field(out, entry.body);
}

SearchIndex index_history(const std::vector<HistoryEntry>& history) {
    SearchIndex index;
    index.starts.reserve(history.size() + 1);
    for (const auto& entry : history) {
        append_entry_fields(index.text, entry);
        index.starts.push_back(index.text.size());
    }
    return index;
}

SearchIndex index_favorites(const std::vector<Favorite>& favorites) {
    SearchIndex index;
    index.starts.reserve(favorites.size() + 1);
    for (const auto& favorite : favorites) {
        append_field(index.text, favorite.name);
        append_entry_fields(index.text, favorite.entry);
        index.starts.push_back(index.text.size());
    }
    return index;
}

Matches find_matches(const SearchIndex& index, std::string_view key, std::size_t limit) {
    Matches matches;
    auto records = index.starts.size() - 1;
    if (key.empty()) {
        matches.count = records;
        for (std::size_t i = 0; i < records && i < limit; ++i) matches.first.push_back(i);
        return matches;
    }
    const std::boyer_moore_horspool_searcher searcher(key.begin(), key.end());
    const auto* begin = index.text.data();
    const auto* end = begin + index.text.size();
    const auto* from = begin;
    std::size_t record = 0;
    while (from < end) {
        auto hit = std::search(from, end, searcher);
        if (hit == end) break;
        auto offset = static_cast<std::size_t>(hit - begin);
        // The record holding the hit: the last whose start is at or before it.
        auto next = std::upper_bound(index.starts.begin() + static_cast<std::ptrdiff_t>(record) + 1,
                                     index.starts.end(), offset);
        record = static_cast<std::size_t>(next - index.starts.begin()) - 1;
        ++matches.count;
        if (matches.first.size() < limit) matches.first.push_back(record);
        from = begin + index.starts[record + 1];
        ++record;
    }
    return matches;
}

} // namespace larkspan::ui
