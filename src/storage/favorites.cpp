#include "storage/favorites.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "model/json.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"
#include "storage/data_folder.hpp"
#include "storage/file_io.hpp"

namespace larkspan {
namespace {

// Guards each read-modify-write of the favorites file within the process.
std::mutex favorites_lock;

[[nodiscard]] std::expected<std::string, std::string> read_whole(int fd) {
    std::string text;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_size > 0)
        text.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return text;
        } else if (errno != EINTR) {
            return std::unexpected(storage::os_error_text(errno));
        }
    }
}

// Makes the rename durable: without it a power cut can bring back the old directory entry, or
// one that points at a file whose data never reached the disk.
void sync_folder(const std::filesystem::path& folder) {
    auto opened =
        storage::open_fd(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY);
    if (!opened) return;
    // The new content is in place whatever this says; some file systems refuse to sync folders.
    (void)::fsync(opened->get().fd);
}

} // namespace

std::filesystem::path favorites_path() {
    return data_dir() / "favorites.json";
}

std::expected<std::vector<Favorite>, std::string> read_favorites(const std::filesystem::path& path) {
    auto opened = storage::open_fd(path, O_RDONLY);
    if (!opened) {
        if (opened.error() == ENOENT) return std::vector<Favorite>{};
        return std::unexpected(storage::os_error_text(opened.error()));
    }
    const std::string text = TRY(read_whole(opened->get().fd));
    if (!is_valid_utf8(text)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
    if (trim_white_space(text).empty()) return std::vector<Favorite>{};
    auto favorites = favorites_from_json(text);
    if (!favorites) return std::unexpected(storage::display_path(path) + " is damaged: " + favorites.error());
    return std::move(*favorites);
}

std::expected<void, std::string> write_favorites(const std::filesystem::path& path,
                                                 const std::vector<Favorite>& favorites) {
    const auto folder = path.parent_path();
    TRY(storage::create_private_folders(folder));
    const std::string text = TRY(favorites_to_json(favorites));

    auto temporary = path;
    temporary.replace_extension("json.tmp");
    auto opened = storage::open_fd(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!opened) return std::unexpected(storage::os_error_text(opened.error()));
    auto file = std::move(*opened);
    // The rename makes this file the favorites file: the owner's alone, whatever the umask or the
    // mode of a leftover temporary file.
    if (::fchmod(file.get().fd, 0600) != 0) return std::unexpected(storage::os_error_text(errno));
    TRY(storage::write_all(file.get().fd, text));
    // On disk before the rename, so a power cut leaves the old file or the new one, never an empty one.
    if (::fsync(file.get().fd) != 0) return std::unexpected(storage::os_error_text(errno));
    TRY(storage::close_fd(std::move(file)));

    if (::rename(temporary.c_str(), path.c_str()) != 0) return std::unexpected(storage::os_error_text(errno));
    sync_folder(folder);
    return {};
}

std::expected<std::vector<Favorite>, std::string> load_favorites() {
    std::lock_guard hold(favorites_lock);
    return read_favorites(favorites_path());
}

std::expected<void, std::string> add_favorite(const Favorite& favorite) {
    std::lock_guard hold(favorites_lock);
    const auto path = favorites_path();
    // A file that does not read is never written over: the user may still repair it.
    auto favorites = TRY(read_favorites(path));
    std::erase_if(favorites, [&favorite](const Favorite& kept) { return kept.name == favorite.name; });
    favorites.insert(favorites.begin(), favorite);
    return write_favorites(path, favorites);
}

std::expected<void, std::string> delete_favorite(const Favorite& favorite) {
    std::lock_guard hold(favorites_lock);
    const auto path = favorites_path();
    auto favorites = TRY(read_favorites(path));
    std::erase(favorites, favorite);
    return write_favorites(path, favorites);
}

} // namespace larkspan
