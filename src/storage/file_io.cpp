#include "storage/file_io.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/text.hpp"

namespace larkspan::storage {

std::string os_error_text(int code) {
    char buffer[256];
    // The GNU strerror_r returns the message, which may or may not live in the buffer.
    const char* message = strerror_r(code, buffer, sizeof buffer);
    return std::string(message) + " (os error " + std::to_string(code) + ")";
}

std::string open_error_text(const std::filesystem::path& path, int code) {
    struct stat status {};
    // O_NOFOLLOW's refusal reads "Too many levels of symbolic links", which tells nobody why.
    if (code == ELOOP && ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        return display_path(path) + " is a symbolic link, and links are not followed in the data folder: " +
               "put the file itself there (os error " + std::to_string(code) + ")";
    return os_error_text(code);
}

std::string display_path(const std::filesystem::path& path) {
    return to_valid_utf8(path.native());
}

void FdCloser::operator()(Fd handle) const {
    // Close errors of a descriptor nobody checks any more have no one to go to.
    (void)::close(handle.fd);
}

std::expected<UniqueFd, int> open_fd(const std::filesystem::path& path, int flags, unsigned mode) {
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0) return UniqueFd(Fd(fd));
        if (errno != EINTR) return std::unexpected(errno);
    }
}

namespace {

// errno of making one folder, or 0 when it exists or was made.
int make_folder(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0700) == 0) {
        // mkdir's mode passes through the umask; the folder is meant to be the owner's alone.
        return ::chmod(path.c_str(), 0700) == 0 ? 0 : errno;
    }
    const int error = errno;
    if (error != EEXIST) return error;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return 0;
    return EEXIST;
}

int make_folders(const std::filesystem::path& path) {
    if (path.empty()) return 0;
    int error = make_folder(path);
    if (error != ENOENT) return error;
    const auto parent = path.parent_path();
    if (parent.empty() || parent == path) return ENOENT;
    if ((error = make_folders(parent)) != 0) return error;
    return make_folder(path);
}

} // namespace

std::expected<void, std::string> create_private_folders(const std::filesystem::path& path) {
    // A trailing separator would make the parent of "a/b/" be "a/b".
    auto folder = path;
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    if (const int error = make_folders(folder); error != 0) return std::unexpected(os_error_text(error));
    return {};
}

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_error_text(errno));
        }
        // A write that makes no progress would loop for ever.
        if (written == 0) return std::unexpected(os_error_text(EIO));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::expected<void, std::string> close_fd(UniqueFd file) {
    const int fd = file.release().fd;
    // On Linux the descriptor is gone even when close reports EINTR; only real errors count.
    if (::close(fd) != 0 && errno != EINTR) return std::unexpected(os_error_text(errno));
    return {};
}

} // namespace larkspan::storage
