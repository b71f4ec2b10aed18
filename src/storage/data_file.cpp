#include "storage/data_file.hpp"

#include <cerrno>
#include <cstdio>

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
    const auto current = TRY(read_whole_file(path));
    const auto changed = TRY(change(current));
    if (!changed) return {};
    return replace_file(path, *changed);
}

std::expected<std::filesystem::path, std::string> set_aside_data_file(const std::filesystem::path& path) {
    const FileLock lock = TRY(lock_data_file(path));
    auto aside = path;
    aside += ".bad";
    if (::rename(path.c_str(), aside.c_str()) != 0) return std::unexpected(os_error_text(errno));
    return aside;
}

} // namespace larkspan::storage
