#pragma once
// Whole files of our own in the data folder (environments.json, settings.json, open_tabs.json):
// read at once, and replaced crash-safely under the file's lock between processes, so that two
// windows or two instances never lose each other's change. Writes make and check the data folder
// first (ready_data_folder); links are not followed.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "storage/file_store.hpp"

namespace larkspan::storage {

// data_dir() / name.
[[nodiscard]] std::filesystem::path data_file_path(std::string_view name);

// Makes and checks the file's folder, then waits for the file's lock: for callers that read and
// replace the file themselves (read_whole_file, replace_file) while they hold it.
[[nodiscard]] std::expected<FileLock, std::string> lock_data_file(const std::filesystem::path& path);

// The whole file; nullopt when it or the data folder does not exist. Without the lock: a replace
// is one rename, so a reader sees the old file or the new one.
[[nodiscard]] std::expected<std::optional<std::string>, std::string>
read_data_file(const std::filesystem::path& path);

// Replaces the whole file (0600, unique temporary file, fsync, rename, fsync of the folder) under
// its lock.
[[nodiscard]] std::expected<void, std::string> write_data_file(const std::filesystem::path& path,
                                                               std::string_view text);

// Reads, changes and replaces the file under one hold of its lock. `change` gets the text on disk
// (nullopt when there is none) and gives the new text, or nullopt to leave the file as it is.
using DataFileChange =
    std::function<std::expected<std::optional<std::string>, std::string>(const std::optional<std::string>&)>;
[[nodiscard]] std::expected<void, std::string> update_data_file(const std::filesystem::path& path,
                                                                const DataFileChange& change);

// Renames `from` to `to` in one step, replacing a file there, under both files' locks (taken in
// the order of their paths, so two processes moving the other way cannot wait on each other),
// then syncs the folder. No file at `from`: a file at `to` is removed, so `to` never keeps another's.
[[nodiscard]] std::expected<void, std::string> move_data_file(const std::filesystem::path& from,
                                                              const std::filesystem::path& to);
// Removes the file under its lock and syncs the folder; no file is no failure. The lock file stays:
// removing it could let a process that waits on it lock a file another has made afresh.
[[nodiscard]] std::expected<void, std::string> remove_data_file(const std::filesystem::path& path);

// Moves a file that does not read aside, to its name with ".bad" added (replacing an older one),
// under its lock, so the user keeps it to look at and the program starts afresh.
[[nodiscard]] std::expected<std::filesystem::path, std::string>
set_aside_data_file(const std::filesystem::path& path);

} // namespace larkspan::storage
