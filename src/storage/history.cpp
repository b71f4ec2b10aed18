#include "storage/history.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "model/json.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"
#include "storage/data_folder.hpp"
#include "storage/file_io.hpp"
#include "storage/file_store.hpp"

namespace larkspan {
namespace {

// Serialises appends and the clearing within the process, and the lock file between processes:
// an append looks at the last byte and writes after it, and another process's write in between
// would leave a blank line or glue two entries. Loading does without it.
std::mutex history_lock;

// Opens the log for appending; a log made here is the owner's alone (0600 whatever the umask).
// Read access is for looking at the last byte.
[[nodiscard]] std::expected<storage::UniqueFd, std::string>
open_for_append(const std::filesystem::path& path) {
    for (int attempt = 0;; ++attempt) {
        // Not through a link: one to another file of the user's would give that file a line per send.
        auto existing = storage::open_fd(path, O_RDWR | O_APPEND | O_NOFOLLOW);
        if (existing) return std::move(*existing);
        if (existing.error() != ENOENT)
            return std::unexpected(storage::open_error_text(path, existing.error()));
        auto created = storage::open_fd(path, O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (created) {
            // The open mode already keeps others out; this only undoes an umask that took the
            // owner's own bits.
            (void)::fchmod(created->get().fd, 0600);
            return std::move(*created);
        }
        // EEXIST: another process made it between the two opens.
        if (created.error() != EEXIST || attempt == 2)
            return std::unexpected(storage::os_error_text(created.error()));
    }
}

// Whether the log's last byte is something other than a line feed: an interrupted write or a
// hand edit left its last line open, and the next entry must not be glued to it.
bool last_line_is_open(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) return false;
    char last = '\n';
    for (;;) {
        const ssize_t got = ::pread(fd, &last, 1, status.st_size - 1);
        if (got == 1) return last != '\n';
        if (got < 0 && errno == EINTR) continue;
        return false; // unreadable: append as usual rather than fail the entry
    }
}

} // namespace

std::filesystem::path history_path() {
    return data_dir() / "history.jsonl";
}

std::expected<void, std::string> append_history(const HistoryEntry& entry) {
    // Room for a line feed that ends an open last line, so either form goes out in one write.
    std::string text = "\n" + TRY(history_entry_to_json(entry)) + "\n";

    std::lock_guard hold(history_lock);
    const auto path = history_path();
    TRY(ready_data_folder(path.parent_path(), true));
    const storage::FileLock lock = TRY(storage::lock_exclusive(path));
    auto file = TRY(open_for_append(path));
    std::string_view line = text;
    if (!last_line_is_open(file.get().fd)) line.remove_prefix(1);
    TRY(storage::write_all(file.get().fd, line));
    return storage::close_fd(std::move(file));
}

std::vector<HistoryEntry> load_history() {
    std::vector<HistoryEntry> entries;
    const auto path = history_path();
    if (auto ready = ready_data_folder(path.parent_path(), false); !ready || !*ready) return entries;
    auto opened = storage::open_fd(path, O_RDONLY | O_NOFOLLOW);
    if (!opened) return entries;
    const int fd = opened->get().fd;

    // false ends the reading: the rest of a log with bytes that are not UTF-8 is not trusted.
    auto take = [&entries](std::string_view line) {
        if (!is_valid_utf8(line)) return false;
        if (trim_white_space(line).empty()) return true;
        if (auto entry = history_entry_from_json(line)) entries.push_back(std::move(*entry));
        return true;
    };
    auto take_ended = [&take](std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return take(line);
    };

    char buffer[8192];
    std::string pending; // the start of a line that runs past the buffer
    bool reading = true;
    while (reading) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (got == 0) {
            if (!pending.empty()) take(pending);
            break;
        }
        std::string_view chunk(buffer, static_cast<std::size_t>(got));
        while (reading) {
            const auto end = chunk.find('\n');
            if (end == std::string_view::npos) {
                pending.append(chunk);
                break;
            }
            if (pending.empty()) {
                reading = take_ended(chunk.substr(0, end));
            } else {
                pending.append(chunk.substr(0, end));
                reading = take_ended(pending);
                pending.clear();
            }
            chunk.remove_prefix(end + 1);
        }
    }
    std::reverse(entries.begin(), entries.end());
    return entries;
}

std::expected<void, std::string> clear_history() {
    std::lock_guard hold(history_lock);
    // Unlinking needs only the folder's permission, so a read-only log goes too.
    const auto path = history_path();
    // No folder, no log; and no lock file is made for nothing.
    if (!TRY(ready_data_folder(path.parent_path(), false))) return {};
    const storage::FileLock lock = TRY(storage::lock_exclusive(path));
    if (::unlink(path.c_str()) == 0) return {};
    const int error = errno;
    if (error == ENOENT) return {};
    return std::unexpected(storage::os_error_text(error));
}

} // namespace larkspan
