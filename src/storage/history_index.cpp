#include "storage/history_index.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "model/json.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"
#include "storage/data_folder.hpp"
#include "storage/history.hpp"

namespace larkspan {
namespace {

// Reads of this size keep the system calls few and the buffer in the cache.
constexpr std::size_t READ_SIZE = 1 << 20;
// A search block: small enough that its growth and the waste of the last one stay small, large
// enough that a search makes few calls per block.
constexpr std::size_t BLOCK_SIZE = 1 << 20;
// Below this a log is indexed on the calling thread alone: starting threads would cost more.
constexpr std::uint64_t PARALLEL_FROM = 8u << 20;
constexpr unsigned MOST_THREADS = 4;

[[nodiscard]] std::expected<std::size_t, int> read_at(int fd, char* into, std::size_t size,
                                                      std::uint64_t at) {
    for (;;) {
        const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(at));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return std::unexpected(errno);
    }
}

std::string_view without_return(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The log, opened as the writers leave it: a link is not followed, a folder of another user not used.
[[nodiscard]] std::expected<storage::UniqueFd, std::string> open_log() {
    const auto path = history_path();
    if (!TRY(ready_data_folder(path.parent_path(), false))) return storage::UniqueFd();
    auto opened = storage::open_fd(path, O_RDONLY | O_NOFOLLOW);
    if (!opened) {
        if (opened.error() == ENOENT) return storage::UniqueFd();
        return std::unexpected(storage::open_error_text(path, opened.error()));
    }
    return std::move(*opened);
}

// What one thread indexed of a stretch of the log.
struct Part {
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint32_t> lengths;
    std::vector<SearchBlock> blocks; // record numbers counted within the part
    std::optional<std::uint64_t> bad_line;
    std::optional<std::uint64_t> open_line; // where a last line without its line feed starts
    bool open_line_indexed = false;
    std::optional<std::string> error;
};

struct Shared {
    const AppendSearchText& append_search_text;
    const IndexProgress& progress; // told by the calling thread alone
    std::uint64_t total = 0;
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> stop{false};

    void tell() {
        if (progress && !progress(done.load(), total)) stop = true;
    }
};

void close_block(SearchBlock& block) {
    // A block is full or the last: its spare room is waste from here on.
    block.text.shrink_to_fit();
    block.ends.shrink_to_fit();
}

// Indexes the lines that start in [from, to); `to` is a line start or the end of the log, where
// `last` says a line may lack its line feed.
void index_stretch(int fd, std::uint64_t from, std::uint64_t to, bool last, bool tells, Shared& shared,
                   Part& part) {
    std::string buffer;
    std::size_t record = 0;
    auto take = [&](std::uint64_t start, std::string_view line, bool ended) {
        const std::string_view text = without_return(line);
        if (!is_valid_utf8(text)) {
            // An open last line may be an append cut inside a character: an update reads it again.
            if (ended) part.bad_line = start;
            else part.open_line = start;
            return false;
        }
        if (!ended) part.open_line = start;
        if (trim_white_space(text).empty()) return true;
        auto entry = history_entry_from_json(text);
        if (!entry) return true;
        if (part.blocks.empty() || part.blocks.back().text.size() >= BLOCK_SIZE) {
            if (!part.blocks.empty()) close_block(part.blocks.back());
            part.blocks.push_back({{}, {}, record});
        }
        SearchBlock& block = part.blocks.back();
        shared.append_search_text(block.text, *entry);
        block.ends.push_back(static_cast<std::uint32_t>(block.text.size()));
        part.offsets.push_back(start);
        part.lengths.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(line.size(), UINT32_MAX)));
        if (!ended) part.open_line_indexed = true;
        ++record;
        return true;
    };

    std::uint64_t at = from;         // where the next read starts
    std::uint64_t line_start = from; // of the first byte in `buffer`
    while (at < to && !shared.stop.load(std::memory_order_relaxed)) {
        const std::size_t kept = buffer.size();
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(READ_SIZE, to - at));
        buffer.resize(kept + want);
        const auto got = read_at(fd, buffer.data() + kept, want, at);
        if (!got) {
            part.error = storage::os_error_text(got.error());
            return;
        }
        buffer.resize(kept + *got);
        if (*got == 0) break; // shortened under us: what was read is what there is
        at += *got;
        shared.done.fetch_add(*got, std::memory_order_relaxed);
        if (tells) shared.tell();

        std::string_view rest = buffer;
        for (;;) {
            const auto end = rest.find('\n');
            if (end == std::string_view::npos) break;
            if (!take(line_start, rest.substr(0, end), true)) return;
            line_start += end + 1;
            rest.remove_prefix(end + 1);
        }
        buffer.erase(0, buffer.size() - rest.size());
    }
    if (!buffer.empty() && last && !shared.stop.load()) (void)take(line_start, buffer, false);
}

// Where the first line that starts at or after `at` begins (or `size`).
[[nodiscard]] std::uint64_t next_line_start(int fd, std::uint64_t at, std::uint64_t size) {
    if (at == 0) return 0;
    char buffer[4096];
    std::uint64_t from = at - 1; // a line feed right before `at` makes `at` a line start
    while (from < size) {
        const auto got = read_at(fd, buffer, sizeof buffer, from);
        if (!got || *got == 0) return size;
        if (const void* feed = std::memchr(buffer, '\n', *got))
            return from + static_cast<std::uint64_t>(static_cast<const char*>(feed) - buffer) + 1;
        from += *got;
    }
    return size;
}

// Indexes [from, size) of the log into `index`, after what it holds.
[[nodiscard]] std::expected<void, std::string> index_into(HistoryIndex& index, std::uint64_t from,
                                                          std::uint64_t size,
                                                          const AppendSearchText& append_search_text,
                                                          const IndexProgress& progress) {
    const int fd = index.log.get().fd;
    const std::uint64_t total = size - from;
    unsigned threads = 1;
    if (total >= PARALLEL_FROM) threads = std::clamp(std::thread::hardware_concurrency(), 1u, MOST_THREADS);
    std::vector<std::uint64_t> bounds = {from};
    for (unsigned t = 1; t < threads; ++t)
        bounds.push_back(std::max(bounds.back(), next_line_start(fd, from + total * t / threads, size)));
    bounds.push_back(size);

    Shared shared{append_search_text, progress, total};
    std::vector<Part> parts(threads);
    std::mutex finished_lock;
    std::condition_variable finished_changed;
    unsigned finished = 0;
    std::vector<std::jthread> workers;
    for (unsigned t = 1; t < threads; ++t)
        workers.emplace_back([&, t] {
            index_stretch(fd, bounds[t], bounds[t + 1], t + 1 == threads, false, shared, parts[t]);
            std::lock_guard hold(finished_lock);
            ++finished;
            finished_changed.notify_all();
        });
    // The calling thread takes the first stretch, then tells the progress until the others end.
    index_stretch(fd, bounds[0], bounds[1], threads == 1, true, shared, parts[0]);
    {
        std::unique_lock hold(finished_lock);
        while (!finished_changed.wait_for(hold, std::chrono::milliseconds(50),
                                          [&] { return finished + 1 == threads; })) {
            hold.unlock();
            shared.tell();
            hold.lock();
        }
    }
    workers.clear();
    if (shared.stop) return std::unexpected(std::string("cancelled"));
    if (progress) (void)progress(total, total); // the end is told in any case; a stop now changes nothing

    // One index in file order, up to the first line that is not UTF-8.
    std::uint64_t end = size;
    index.open_line_indexed = false;
    for (Part& part : parts) {
        if (part.error) return std::unexpected(std::move(*part.error));
        const std::size_t base = index.offsets.size();
        index.offsets.insert(index.offsets.end(), part.offsets.begin(), part.offsets.end());
        index.lengths.insert(index.lengths.end(), part.lengths.begin(), part.lengths.end());
        for (SearchBlock& block : part.blocks) {
            block.first += base;
            index.blocks.push_back(std::move(block));
        }
        if (part.bad_line) {
            end = *part.bad_line;
            index.stopped = true;
            break;
        }
        if (part.open_line) {
            end = *part.open_line;
            index.open_line_indexed = part.open_line_indexed;
        }
    }
    if (!index.blocks.empty()) close_block(index.blocks.back());
    index.offsets.shrink_to_fit();
    index.lengths.shrink_to_fit();
    index.indexed_end = end;
    return {};
}

// Takes the record of an open last line out again, so that its whole line is read anew.
void drop_open_line(HistoryIndex& index) {
    if (!index.open_line_indexed) return;
    index.open_line_indexed = false;
    index.offsets.pop_back();
    index.lengths.pop_back();
    SearchBlock& block = index.blocks.back();
    block.ends.pop_back();
    block.text.resize(block.ends.empty() ? 0 : block.ends.back());
    if (block.ends.empty()) index.blocks.pop_back();
}

struct BlockMatches {
    std::size_t count = 0;
    std::vector<std::size_t> last; // the last `limit` matches, oldest first
};

void search_block(const SearchBlock& block, std::string_view key, std::size_t limit, BlockMatches& out) {
    const char* text = block.text.data();
    const std::size_t size = block.text.size();
    std::size_t from = 0, record = 0;
    while (from < size) {
        const void* found = ::memmem(text + from, size - from, key.data(), key.size());
        if (found == nullptr) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - text);
        // Hits come in order, so the record cursor only moves forward.
        while (block.ends[record] <= at)
            ++record;
        if (at + key.size() > block.ends[record]) {
            // Runs into the next record's text: not a match of either.
            from = at + 1;
            continue;
        }
        ++out.count;
        if (limit > 0) out.last.push_back(block.first + record);
        from = block.ends[record];
        ++record;
    }
    // A block holds some thousands of records: keeping all its hits first is cheaper than a ring.
    if (out.last.size() > limit)
        out.last.erase(out.last.begin(), out.last.end() - static_cast<std::ptrdiff_t>(limit));
}

} // namespace

NewestHistory read_newest_history(std::size_t count) {
    NewestHistory newest;
    auto opened = open_log();
    if (!opened || !*opened) return newest; // as load_history: an unreadable log is an empty history
    const int fd = opened->get().fd;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size <= 0) return newest;
    newest.log_size = static_cast<std::uint64_t>(status.st_size);

    auto take = [&newest](std::string_view line) {
        line = without_return(line);
        if (!is_valid_utf8(line)) {
            newest.entries.clear(); // load_history would stop before all of these
            return;
        }
        if (trim_white_space(line).empty()) return;
        if (auto entry = history_entry_from_json(line)) newest.entries.push_back(std::move(*entry));
    };
    constexpr std::size_t BACK_STEP = 64 * 1024;
    std::uint64_t at = newest.log_size; // the bytes before it are still to read
    std::string buffer;                 // [at, at + end) of the log: lines not yet taken
    std::size_t end = 0;
    while (newest.entries.size() < count) {
        // Whole lines from the end of what is read; the first piece may go on before `at`.
        while (newest.entries.size() < count) {
            const auto feed = end == 0 ? std::string::npos : buffer.rfind('\n', end - 1);
            if (feed == std::string::npos) break;
            take(std::string_view(buffer).substr(feed + 1, end - feed - 1));
            end = feed;
        }
        if (newest.entries.size() >= count) break;
        if (at == 0) {
            if (end > 0) take(std::string_view(buffer).substr(0, end));
            break;
        }
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(BACK_STEP, at));
        std::string block(step, '\0');
        const auto got = read_at(fd, block.data(), step, at - step);
        if (!got || *got != step) break;
        at -= step;
        block.append(buffer, 0, end);
        buffer = std::move(block);
        end = buffer.size();
    }
    return newest;
}

std::expected<HistoryIndex, std::string> build_history_index(const AppendSearchText& append_search_text,
                                                             const IndexProgress& progress) {
    HistoryIndex index;
    index.log = TRY(open_log());
    if (!index.log) return index;
    struct stat status {};
    if (::fstat(index.log.get().fd, &status) != 0) return std::unexpected(storage::os_error_text(errno));
    index.device = status.st_dev;
    index.inode = status.st_ino;
    TRY(index_into(index, 0, static_cast<std::uint64_t>(status.st_size), append_search_text, progress));
    return index;
}

std::expected<void, std::string> update_history_index(HistoryIndex& index,
                                                      const AppendSearchText& append_search_text,
                                                      const IndexProgress& progress) {
    auto log = TRY(open_log());
    struct stat status {};
    const bool same = log && ::fstat(log.get().fd, &status) == 0 && status.st_dev == index.device &&
                      status.st_ino == index.inode &&
                      static_cast<std::uint64_t>(status.st_size) >= index.indexed_end;
    if (!same) {
        index = TRY(build_history_index(append_search_text, progress));
        return {};
    }
    // Whatever follows a line that is not UTF-8 stays out, as load_history leaves it out.
    if (index.stopped) return {};
    drop_open_line(index);
    return index_into(index, index.indexed_end, static_cast<std::uint64_t>(status.st_size),
                      append_search_text, progress);
}

std::optional<HistoryEntry> read_history_record(const HistoryIndex& index, std::size_t record) {
    if (record >= index.size() || !index.log) return std::nullopt;
    std::string line(index.lengths[record], '\0');
    const auto got = read_at(index.log.get().fd, line.data(), line.size(), index.offsets[record]);
    if (!got || *got != line.size()) return std::nullopt;
    auto entry = history_entry_from_json(without_return(line));
    if (!entry) return std::nullopt;
    return std::move(*entry);
}

HistoryMatches find_history_matches(const HistoryIndex& index, std::string_view key, std::size_t limit) {
    HistoryMatches matches;
    if (key.empty()) {
        matches.count = index.size();
        for (std::size_t i = 0; i < index.size() && i < limit; ++i)
            matches.newest.push_back(index.size() - 1 - i);
        return matches;
    }
    // A few threads over the blocks: one keystroke's scan of hundreds of megabytes.
    std::vector<BlockMatches> found(index.blocks.size());
    const unsigned threads =
        index.blocks.size() < 8 ? 1u : std::clamp(std::thread::hardware_concurrency(), 1u, MOST_THREADS);
    std::atomic<std::size_t> next = 0;
    auto work = [&] {
        for (std::size_t b; (b = next.fetch_add(1)) < index.blocks.size();)
            search_block(index.blocks[b], key, limit, found[b]);
    };
    {
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
    }
    for (const BlockMatches& block : found)
        matches.count += block.count;
    for (auto block = found.rbegin(); block != found.rend() && matches.newest.size() < limit; ++block)
        for (auto record = block->last.rbegin();
             record != block->last.rend() && matches.newest.size() < limit; ++record)
            matches.newest.push_back(*record);
    return matches;
}

} // namespace larkspan
