#include "storage/file_store.hpp"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/try.hpp"

namespace larkspan::storage {
namespace {

// What follows the file's name in its temporary companions; mkstemp fills the six X.
constexpr std::string_view TEMPORARY_MARK = ".tmp.";

[[nodiscard]] std::expected<std::string, std::string> read_all(int fd) {
    // Straight into the string, sized from the file: a bounce buffer would copy every byte twice.
    std::string text;
    struct stat status {};
    std::size_t size = 0;
    if (::fstat(fd, &status) == 0 && status.st_size > 0) size = static_cast<std::size_t>(status.st_size);
    // One byte more than the size, so a file that has not grown is known at the first read.
    text.resize_and_overwrite(size + 1, [](char*, std::size_t n) { return n; });
    std::size_t used = 0;
    for (;;) {
        if (used == text.size())
            text.resize_and_overwrite(text.size() * 2, [](char*, std::size_t n) { return n; });
        const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
        if (got > 0) {
            used += static_cast<std::size_t>(got);
        } else if (got == 0) {
            text.resize(used);
            return text;
        } else if (errno != EINTR) {
            return std::unexpected(os_error_text(errno));
        }
    }
}

// Temporary companions of `name` left by a writer that died between making and renaming one.
// Only lock holders make them, and the caller holds the lock, so none of them is being written.
void remove_leftovers(const std::filesystem::path& folder, const std::string& name) {
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) return; // nothing to tidy is no reason to fail a write that succeeded
    const std::string prefix = name + std::string(TEMPORARY_MARK);
    while (const dirent* item = ::readdir(listing.get())) {
        const std::string_view found = item->d_name;
        if (found.size() == prefix.size() + 6 && found.starts_with(prefix))
            (void)::unlinkat(::dirfd(listing.get()), item->d_name, 0); // a leftover that stays does no harm
    }
}

} // namespace

// Without it a power cut can bring back the old directory entry, or one that points at a file
// whose data never reached the disk.
void sync_folder(const std::filesystem::path& folder) {
    auto opened = open_fd(folder, O_RDONLY | O_DIRECTORY);
    if (!opened) return;
    // The change is in place whatever this says; some file systems refuse to sync folders.
    (void)::fsync(opened->get().fd);
}

std::filesystem::path lock_path_of(const std::filesystem::path& path) {
    auto lock = path;
    lock += ".lock";
    return lock;
}

std::expected<FileLock, std::string> lock_exclusive(const std::filesystem::path& path) {
    const auto lock_path = lock_path_of(path);
    auto opened = open_fd(lock_path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (!opened) return std::unexpected(open_error_text(lock_path, opened.error()));
    FileLock lock = std::move(*opened);
    // flock, not fcntl locks: those belong to the process, so a second descriptor of the same
    // process would neither wait nor keep the first one's lock when it closes.
    while (::flock(lock.get().fd, LOCK_EX) != 0)
        if (errno != EINTR) return std::unexpected(os_error_text(errno));
    return lock;
}

std::expected<std::optional<std::string>, std::string> read_whole_file(const std::filesystem::path& path) {
    auto opened = open_fd(path, O_RDONLY | O_NOFOLLOW);
    if (!opened) {
        if (opened.error() == ENOENT) return std::optional<std::string>();
        return std::unexpected(open_error_text(path, opened.error()));
    }
    return TRY(read_all(opened->get().fd));
}

std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view bytes) {
    return replace_file(path, std::span<const std::string_view>(&bytes, 1));
}

namespace {

// The replace itself, with the content written to the temporary file by `fill`.
std::expected<void, std::string>
replace_with(const std::filesystem::path& path, const std::function<std::expected<void, std::string>(int)>& fill) {
    const auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    const std::string name = path.filename().string();
    std::string temporary = (folder / (name + std::string(TEMPORARY_MARK) + "XXXXXX")).string();
    // A unique name made with O_EXCL: no other writer's file is truncated under it, and a link
    // planted at the name is never followed.
    const int made = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (made < 0) return std::unexpected(os_error_text(errno));
    UniqueFd file{Fd(made)};
    auto written = [&]() -> std::expected<void, std::string> {
        // mkstemp makes 0600 already; this only undoes an umask that took the owner's own bits.
        if (::fchmod(file.get().fd, 0600) != 0) return std::unexpected(os_error_text(errno));
        TRY(fill(file.get().fd));
        // On disk before the rename, so a power cut leaves the old file or the new one, never an empty one.
        if (::fsync(file.get().fd) != 0) return std::unexpected(os_error_text(errno));
        TRY(close_fd(std::move(file)));
        if (::rename(temporary.c_str(), path.c_str()) != 0) return std::unexpected(os_error_text(errno));
        return {};
    }();
    if (!written) {
        (void)::unlink(temporary.c_str()); // the failure is what the caller needs to hear
        return written;
    }
    sync_folder(folder);
    remove_leftovers(folder, name);
    return {};
}

} // namespace

std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::span<const std::string_view> pieces) {
    return replace_with(path, [pieces](int fd) -> std::expected<void, std::string> {
        for (const std::string_view piece : pieces)
            TRY(write_all(fd, piece));
        return {};
    });
}

std::expected<void, std::string> replace_file_with_copy(const std::filesystem::path& path,
                                                        const std::filesystem::path& source) {
    auto opened = open_fd(source, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (!opened) return std::unexpected(open_error_text(source, opened.error()));
    const int from = opened->get().fd;
    return replace_with(path, [from](int fd) -> std::expected<void, std::string> {
        // A bounded buffer: the source may be far larger than memory should hold.
        std::string buffer(1 << 20, '\0');
        for (;;) {
            const ::ssize_t n = ::read(from, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return std::unexpected(os_error_text(errno));
            if (n == 0) return {};
            TRY(write_all(fd, std::string_view(buffer.data(), static_cast<std::size_t>(n))));
        }
    });
}

} // namespace larkspan::storage
