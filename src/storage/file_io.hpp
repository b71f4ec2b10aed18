#pragma once
// File-descriptor helpers of the storage code. Every failure is the system's text:
// the message followed by " (os error N)".
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace larkspan::storage {

// "No such file or directory (os error 2)".
[[nodiscard]] std::string os_error_text(int code);

// The failure to open `path` with O_NOFOLLOW: a link says so, anything else is os_error_text.
[[nodiscard]] std::string open_error_text(const std::filesystem::path& path, int code);

// A path as text for messages: invalid UTF-8 replaced.
[[nodiscard]] std::string display_path(const std::filesystem::path& path);

// The descriptor as the unique_ptr's pointer type: -1 is the null value.
struct Fd {
    int fd = -1;
    Fd() = default;
    Fd(std::nullptr_t) {}
    explicit Fd(int value) : fd(value) {}
    explicit operator bool() const { return fd >= 0; }
    bool operator==(const Fd&) const = default;
    bool operator==(std::nullptr_t) const { return fd < 0; }
};
struct FdCloser {
    using pointer = Fd;
    void operator()(Fd handle) const;
};
using UniqueFd = std::unique_ptr<Fd, FdCloser>;

// open(2), retried on EINTR. The error is errno.
[[nodiscard]] std::expected<UniqueFd, int> open_fd(const std::filesystem::path& path, int flags,
                                                   unsigned mode = 0);

// Creates the folder with every missing parent, each owner-only (0700 whatever the umask).
// An existing folder is left as it is.
[[nodiscard]] std::expected<void, std::string> create_private_folders(const std::filesystem::path& path);

// Writes all bytes, continuing after short writes and EINTR.
[[nodiscard]] std::expected<void, std::string> write_all(int fd, std::string_view bytes);

// Closes and reports the close's own failure (a deferred write error on some file systems).
[[nodiscard]] std::expected<void, std::string> close_fd(UniqueFd file);

} // namespace larkspan::storage
