/*
 * Searches the lists through one long lower-cased string that holds the searchable fields of each
 * record in list order, with the offsets where records begin. A query must go through search_key
 * first, so that both sides are lower-cased alike. find_matches then returns positions in the list
 * that was indexed. The index is a copy, so it has to be built again after that list changes.
 */
#include "history_window/history_search.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

#include <memory>

#include <unicode/ucasemap.h>

#include "model/text.hpp"

namespace larkspan::ui {
namespace {

// This byte never occurs in valid UTF-8, so a key in valid UTF-8 cannot match across the end of a
// field or of a record.
constexpr char FIELD_END = '\xFF';

// Room for the fields of one entry, lower-casing aside (which may change the length a little).
std::size_t rows_size(const std::vector<KeyValue>& rows) {
    std::size_t size = 0;
    // The 2 is one FIELD_END for the key and one for the value.
    for (const auto& row : rows)
        size += row.key.size() + row.value.size() + 2;
    return size;
}

std::size_t entry_size(const HistoryEntry& entry) {
    // The final 16 leaves room for the status digits and the ends of the single fields. The sum is
    // only an estimate: if it is too small, the string grows.
    return entry.method.size() + entry.url.size() + (entry.error ? entry.error->size() : 0) +
           entry.body.size() + rows_size(entry.params) + rows_size(entry.headers) + rows_size(entry.cookies) +
           16;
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

struct CaseMapClose {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// The root locale's mapping, straight from UTF-8 to UTF-8.
UCaseMap* root_case_map() {
    // Opened on a thread's first use and closed when the thread ends, so no lock is needed. A
    // failed open is remembered as null and not tried again on that thread.
    thread_local std::unique_ptr<UCaseMap, CaseMapClose> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UCaseMap, CaseMapClose> opened(ucasemap_open("", 0, &status));
        if (U_FAILURE(status)) opened.reset();
        return opened;
    }();
    return map.get();
}

void append_icu_lower(std::string& out, std::string_view text) {
    auto* map = root_case_map();
    // ICU takes lengths as int32_t. The limit keeps both the text and the half-again larger buffer
    // well inside that range.
    if (map == nullptr || text.size() > INT32_MAX / 4) {
        // Without the mapping the text is searched as it stands rather than not at all.
        out += text;
        return;
    }
    auto start = out.size();
    // Lower-casing can grow a text (U+0130 takes three bytes for two), so a first try may fall short.
    auto room = text.size() + text.size() / 2 + 16;
    // On overflow ICU reports the full length it needs, so a second try with that room should do.
    // A text of 100 bytes starts with room for 166.
    for (;;) {
        out.resize(start + room);
        UErrorCode status = U_ZERO_ERROR;
        auto written = ucasemap_utf8ToLower(map, out.data() + start, static_cast<int32_t>(room), text.data(),
                                            static_cast<int32_t>(text.size()), &status);
        // Retrying only when the reported length exceeds the room makes each try larger than the
        // last, so the loop cannot spin. Any other overflow report is handled as a failure below.
        if (status == U_BUFFER_OVERFLOW_ERROR && written > 0 && static_cast<std::size_t>(written) > room) {
            room = static_cast<std::size_t>(written);
            continue;
        }
        if (U_FAILURE(status) || written < 0) {
            // Drops the partial output but keeps the fields already in `out`, then adds the text
            // unchanged.
            out.resize(start);
            out += text;
            return;
        }
        out.resize(start + static_cast<std::size_t>(written));
        return;
    }
}

} // namespace

void append_unicode_lower(std::string& out, std::string_view text) {
    // Most request texts are ASCII, where the full mapping is the ASCII one: copy and lower in
    // one pass, and hand the text to ICU only when a byte outside ASCII turns up.
    auto start = out.size();
    // This may move the string's storage, so `text` must not point into `out`.
    out.resize(start + text.size());
    auto* target = out.data() + start;
    // Collects the bits of all bytes; its top bit ends up set if a single byte is outside ASCII.
    unsigned char seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        seen |= c;
        target[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    if ((seen & 0x80) == 0) return;
    // The ASCII attempt is dropped and ICU gets the whole original text, because some mappings
    // depend on the neighbours, such as a sigma at the end of a word.
    out.resize(start);
    append_icu_lower(out, text);
}

std::string unicode_lower(std::string_view text) {
    std::string out;
    append_unicode_lower(out, text);
    return out;
}

// "  GET " becomes "get". A query of white space alone becomes the empty key, which find_matches
// takes as matching each record.
std::string search_key(std::string_view query) {
    return unicode_lower(trim_white_space(query));
}

// The status goes in as digits, so "404" finds it. Timestamp, elapsed time and body type are left
// out and cannot be searched for.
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
    std::size_t size = 0;
    for (const auto& entry : history)
        size += entry_size(entry);
    index.text.reserve(size);
    for (const auto& entry : history) {
        append_entry_fields(index.text, entry);
        // The end of one record is the start of the next. `starts` already holds its first
        // element, so three entries give four offsets, the last being the size of the text.
        index.starts.push_back(index.text.size());
    }
    return index;
}

SearchIndex index_favorites(const std::vector<Favorite>& favorites) {
    SearchIndex index;
    index.starts.reserve(favorites.size() + 1);
    std::size_t size = 0;
    // The 1 is the FIELD_END after the name, which is indexed ahead of the entry's own fields.
    for (const auto& favorite : favorites)
        size += favorite.name.size() + 1 + entry_size(favorite.entry);
    index.text.reserve(size);
    for (const auto& favorite : favorites) {
        append_field(index.text, favorite.name);
        append_entry_fields(index.text, favorite.entry);
        index.starts.push_back(index.text.size());
    }
    return index;
}

// `count` covers all matching records, while `first` holds at most `limit` positions, in list
// order.
Matches find_matches(const SearchIndex& index, std::string_view key, std::size_t limit) {
    Matches matches;
    auto records = index.starts.size() - 1;
    if (key.empty()) {
        matches.count = records;
        for (std::size_t i = 0; i < records && i < limit; ++i)
            matches.first.push_back(i);
        return matches;
    }
    // Prepared once and used for each search below. It keeps iterators into `key`, whose text must
    // stay alive until the loop ends.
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
        // With starts 0, 10 and 25, a hit at 12 finds 25 at index 2, so the record is 1. Hits only
        // move forward, so the search can begin after the records already passed.
        record = static_cast<std::size_t>(next - index.starts.begin()) - 1;
        ++matches.count;
        if (matches.first.size() < limit) matches.first.push_back(record);
        // Skips the rest of the record, so several hits in one record count once. After the last
        // record this is the end of the text, and the loop stops.
        from = begin + index.starts[record + 1];
        ++record;
    }
    return matches;
}

} // namespace larkspan::ui
