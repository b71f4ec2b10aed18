#pragma once
// The pieces every file of the data folder is kept with: an exclusive lock between processes,
// reading a whole file, and replacing a whole file so that a crash leaves the old content or the
// new one. Failures are the system's text (see file_io.hpp).
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "storage/file_io.hpp"

namespace larkspan::storage {

// Held while alive: flock on the descriptor of the lock file.
using FileLock = UniqueFd;

// The lock file that guards `path`: the same name with ".lock" added, in the same folder.
[[nodiscard]] std::filesystem::path lock_path_of(const std::filesystem::path& path);

// Waits for the exclusive lock on `path`'s lock file, making the lock file (0600) when it is
// missing. Every call opens a description of its own, so threads of one process exclude each
// other too. The folder must exist.
[[nodiscard]] std::expected<FileLock, std::string> lock_exclusive(const std::filesystem::path& path);

// Makes a rename or removal in `folder` durable (fsync of the folder).
void sync_folder(const std::filesystem::path& folder);

// The whole file, or nullopt when it or its folder does not exist. A symbolic link is refused.
[[nodiscard]] std::expected<std::optional<std::string>, std::string>
read_whole_file(const std::filesystem::path& path);

// Replaces the file with `bytes`: a temporary file of unique name beside it (0600), synced, renamed
// over the file, then the folder synced. The caller holds the file's lock; leftover temporary files
// of the same name, which only an interrupted writer leaves, are removed.
[[nodiscard]] std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                                            std::string_view bytes);
// The same with the content given in pieces, written as they are: a large file changed in one place
// is written from the old text's pieces without being copied into one string first.
[[nodiscard]] std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                                            std::span<const std::string_view> pieces);
// The same with the content of the file `source`, copied through a bounded buffer (a body of
// gigabytes is never held whole). A link at `source` is refused.
[[nodiscard]] std::expected<void, std::string> replace_file_with_copy(const std::filesystem::path& path,
                                                                      const std::filesystem::path& source);

} // namespace larkspan::storage
