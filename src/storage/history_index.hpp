#pragma once
// A history log of any size for the history window: the newest entries read backwards from the
// end of the file at once, and a compact index of the whole log built on a worker: where each
// entry's line lies, and one arena of its search text. A record is parsed only when asked for.
// The entries are those that load_history gives, in the same order; load_history itself stays.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "storage/file_io.hpp"

namespace larkspan {

// The newest entries of the log, newest first, and how much of the log was there.
struct NewestHistory {
    std::vector<HistoryEntry> entries;
    std::uint64_t log_size = 0;
};

// Up to `count` entries from the end of the log, reading only as far back as they take. A line
// that is not UTF-8 drops what is newer than it, as load_history does; one further back is seen
// only by the index, which then holds fewer entries than this gave.
[[nodiscard]] NewestHistory read_newest_history(std::size_t count);

// Appends the search text of one entry (lower-cased fields, each ended by a byte that UTF-8 never
// holds). Given by the window, which owns what is searched; called from several threads at once.
using AppendSearchText = std::function<void(std::string& out, const HistoryEntry& entry)>;

// Told the bytes read so far and the bytes to read; false stops the building (the window closed).
using IndexProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// A block of the arena. Records never span blocks, so a block is searched on its own.
struct SearchBlock {
    std::string text;
    std::vector<std::uint32_t> ends; // record first + i ends at ends[i] in `text`
    std::size_t first = 0;           // the record number of its first record
};

struct HistoryIndex {
    // Record i (oldest first, as in the file) is the line at offsets[i] of lengths[i] bytes.
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint32_t> lengths;
    std::vector<SearchBlock> blocks;
    // The log indexed: the open file (records are read from it, even after the log was cleared)
    // and its identity, and how far it was read.
    storage::UniqueFd log;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t indexed_end = 0; // bytes of the log the index covers
    bool stopped = false;          // a line that is not UTF-8 ended the reading at indexed_end
    // The log ended in a line without its line feed (an append under way, or a hand edit): it
    // starts at indexed_end, and an update reads it again. Its record, when it read, is the last.
    bool open_line_indexed = false;

    [[nodiscard]] std::size_t size() const { return offsets.size(); }
};

// Indexes the whole log, on the calling thread and up to three more for a large log. A missing log
// is an empty index; a log that cannot be read is the system's text; a stopped building is
// "cancelled". Every entry's text is made by `append_search_text`.
[[nodiscard]] std::expected<HistoryIndex, std::string>
build_history_index(const AppendSearchText& append_search_text, const IndexProgress& progress = {});

// Brings the index up to the log as it is now: what was appended since is indexed; a log that
// was replaced, cleared or shortened is indexed afresh.
[[nodiscard]] std::expected<void, std::string>
update_history_index(HistoryIndex& index, const AppendSearchText& append_search_text,
                     const IndexProgress& progress = {});

// Record `record` (oldest first) read from the log; nullopt when it no longer reads (the log was
// changed under the index). The window's row r, newest first, is record size() - 1 - r.
[[nodiscard]] std::optional<HistoryEntry> read_history_record(const HistoryIndex& index, std::size_t record);

struct HistoryMatches {
    std::size_t count = 0;
    std::vector<std::size_t> newest; // the newest `limit` matching records, newest first
};

// Records whose search text holds `key` (already lower-cased and trimmed, as the window's search
// key is); an empty key matches every record.
[[nodiscard]] HistoryMatches find_history_matches(const HistoryIndex& index, std::string_view key,
                                                  std::size_t limit);

} // namespace larkspan
