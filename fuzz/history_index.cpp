// A history log of any bytes, written to a throwaway data folder: the window's index of it holds
// the entries that load_history gives, in the same order, whether it was built at once or brought
// up to date after the log grew; and the newest entries read from the end are load_history's first.
// The first byte says where the log is cut for the update, and how many newest entries to read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "fuzz_support.hpp"
#include "model/text.hpp"
#include "storage/data_folder.hpp"
#include "storage/history.hpp"
#include "storage/history_index.hpp"

using namespace larkspan;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::use_private_folders();
    const auto ready = ready_data_folder(data_dir(), true);
    FUZZ_CHECK(ready.has_value(), ready.error());
    return 0;
}

namespace {

// Appended as the window does, without its lower-casing: the URL and the method, each ended.
void search_text(std::string& out, const HistoryEntry& entry) {
    out += entry.method;
    out += '\xFF';
    out += entry.url;
    out += '\xFF';
}

// Replaces or extends the log in place (an append keeps the file, as the writers do).
void write_log(std::string_view bytes, bool append) {
    const auto path = history_path();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0600);
    FUZZ_CHECK(fd >= 0, "cannot write " + path.string());
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        FUZZ_CHECK(wrote > 0, "write failed");
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    ::close(fd);
}

std::string describe(const HistoryIndex& index, std::size_t loaded) {
    return "index " + std::to_string(index.size()) + " records, load_history " + std::to_string(loaded) +
           "; indexed_end " + std::to_string(index.indexed_end) + (index.stopped ? " stopped" : "") +
           (index.open_line_indexed ? " open line" : "");
}

void check_index(const HistoryIndex& index, const std::vector<HistoryEntry>& loaded, const char* how) {
    FUZZ_CHECK(index.size() == loaded.size(), std::string(how) + ": " + describe(index, loaded.size()));
    FUZZ_CHECK(index.lengths.size() == index.offsets.size(), how);
    for (std::size_t i = 0; i < index.size(); ++i) {
        const auto record = read_history_record(index, i);
        FUZZ_CHECK(record.has_value(), std::string(how) + ": record " + std::to_string(i) + " does not read");
        // load_history is newest first, the index oldest first.
        FUZZ_CHECK(*record == loaded[loaded.size() - 1 - i],
                   std::string(how) + ": record " + std::to_string(i) + " differs: " + record->url);
    }
    FUZZ_CHECK(!read_history_record(index, index.size()).has_value(), "a record past the end");

    const auto all = find_history_matches(index, "", 3);
    FUZZ_CHECK(all.count == index.size(), how);
    for (std::size_t r = 0; r < all.newest.size(); ++r)
        FUZZ_CHECK(all.newest[r] == index.size() - 1 - r, how);
    if (!loaded.empty()) {
        const auto matches = find_history_matches(index, loaded.front().method, 1);
        FUZZ_CHECK(matches.count >= 1 && !matches.newest.empty() && matches.newest[0] == index.size() - 1,
                   std::string(how) + ": the newest entry's method finds another");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    const std::string_view log(reinterpret_cast<const char*>(data + 1), size - 1);

    write_log(log, false);
    const auto loaded = load_history();
    auto index = build_history_index(search_text);
    FUZZ_CHECK(index.has_value(), index.error());
    check_index(*index, loaded, "built");

    const std::size_t count = control % 8;
    const auto newest = read_newest_history(count);
    FUZZ_CHECK(newest.log_size == log.size(), "log size");
    if (is_valid_utf8(log)) {
        const std::size_t expected = std::min(count, loaded.size());
        FUZZ_CHECK(newest.entries.size() == expected, "newest: " + std::to_string(newest.entries.size()) +
                                                          " of " + std::to_string(expected));
        for (std::size_t i = 0; i < expected; ++i)
            FUZZ_CHECK(newest.entries[i] == loaded[i], "newest entry " + std::to_string(i) + " differs");
    }

    // The log cut somewhere, indexed, then grown to its whole length and brought up to date.
    const std::size_t cut = log.size() * control / 255;
    write_log(log.substr(0, cut), false);
    auto grown = build_history_index(search_text);
    FUZZ_CHECK(grown.has_value(), grown.error());
    write_log(log.substr(cut), true);
    auto updated = update_history_index(*grown, search_text);
    FUZZ_CHECK(updated.has_value(), updated.error());
    check_index(*grown, loaded, "updated");
    return 0;
}
