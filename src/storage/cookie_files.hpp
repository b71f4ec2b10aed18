#pragma once
// The cookie jars' files in the data folder, in the Netscape cookie file form (written and read
// by the jar itself): cookies.txt for "no environment", and one file per environment beside it.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace larkspan {

// data_dir() / "cookies.txt" for none; for an environment, data_dir() / "cookies-<16 hex>.txt"
// from a hash of its name, so that no name, however written, becomes a path of its own.
[[nodiscard]] std::filesystem::path cookie_file_path(const std::optional<std::string>& environment);

// The file's text with each cookie's value opened (a value sealed under another key drops its
// cookie); nullopt when there is none yet. Plain values, as curl writes them, are read as they are.
[[nodiscard]] std::expected<std::optional<std::string>, std::string>
read_cookie_file(const std::optional<std::string>& environment);
// Replaces the file whole, owner-only (0600), crash-safely under its lock, each cookie's value
// protected like the auth fields.
[[nodiscard]] std::expected<void, std::string>
write_cookie_file(const std::optional<std::string>& environment, std::string_view text);

// An environment renamed takes its jar along: its file moves to the new name's, replacing one
// there, in one rename under both files' locks. With no file to move, the new name's is removed,
// so a renamed environment never inherits the cookies of another of that name.
[[nodiscard]] std::expected<void, std::string> move_cookie_file(const std::optional<std::string>& from,
                                                                const std::optional<std::string>& to);
// An environment deleted takes its jar along: the file is removed under its lock (none: done).
[[nodiscard]] std::expected<void, std::string> remove_cookie_file(const std::optional<std::string>& environment);

} // namespace larkspan
