/*
 * Reads, replaces, moves and removes whole files in the data folder. Whatever changes a file has
 * the folder checked first, then holds the lock in a local variable until the function returns,
 * while a plain read takes none. Errors come back as text, passed up by TRY.
 */
#include "storage/data_file.hpp"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

#include "platform/try.hpp"
#include "storage/data_folder.hpp"

namespace larkspan::storage {

std::filesystem::path data_file_path(std::string_view name) {
    return data_dir() / name;
}

std::expected<FileLock, std::string> lock_data_file(const std::filesystem::path& path) {
    TRY(ready_data_folder(path.parent_path(), true));
    return lock_exclusive(path);
}

std::expected<std::optional<std::string>, std::string> read_data_file(const std::filesystem::path& path) {
    // Passing false keeps a mere read from making the folder.
    if (!TRY(ready_data_folder(path.parent_path(), false))) return std::optional<std::string>();
    return read_whole_file(path);
}

std::expected<void, std::string> write_data_file(const std::filesystem::path& path, std::string_view text) {
    const FileLock lock = TRY(lock_data_file(path));
    return replace_file(path, text);
}

std::expected<void, std::string> update_data_file(const std::filesystem::path& path,
                                                  const DataFileChange& change) {
    const FileLock lock = TRY(lock_data_file(path));
    // Read only once the lock is held, so no other holder of it can replace the file between this
    // read and the write below.
    const auto current = TRY(read_whole_file(path));
    const auto changed = TRY(change(current));
    if (!changed) return {};
    return replace_file(path, *changed);
}

std::expected<void, std::string> move_data_file(const std::filesystem::path& from,
                                                const std::filesystem::path& to) {
    // Going on would ask for the same file's lock twice.
    if (from == to) return {};
    if (!TRY(ready_data_folder(to.parent_path(), false))) return {}; // no data folder, no file
    // Moving b to a and moving a to b both lock a first.
    const bool from_first = from < to;
    const FileLock first = TRY(lock_data_file(from_first ? from : to));
    const FileLock second = TRY(lock_data_file(from_first ? to : from));
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int code = errno;
        if (code != ENOENT) return std::unexpected(os_error_text(code));
        // ENOENT from the rename means there is nothing to move, so the target goes instead;
        // finding none there either is success too.
        if (::unlink(to.c_str()) != 0 && errno != ENOENT) return std::unexpected(os_error_text(errno));
    }
    sync_folder(to.parent_path());
    return {};
}

std::expected<void, std::string> remove_data_file(const std::filesystem::path& path) {
    if (!TRY(ready_data_folder(path.parent_path(), false))) return {}; // no data folder, no file
    // Not lock_data_file, which would make the folder.
    const FileLock lock = TRY(lock_exclusive(path));
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) return {};
        return std::unexpected(os_error_text(errno));
    }
    sync_folder(path.parent_path());
    return {};
}

std::expected<std::filesystem::path, std::string> set_aside_data_file(const std::filesystem::path& path) {
    const FileLock lock = TRY(lock_data_file(path));
    auto aside = path;
    aside += ".bad";
    // A missing file is an error here, unlike in a move or a removal.
    if (::rename(path.c_str(), aside.c_str()) != 0) return std::unexpected(os_error_text(errno));
    return aside;
}

} // namespace larkspan::storage
