#pragma once
// Per-user protection of secrets kept in the user's files: authenticated encryption under a key
// that only this user can read (the desktop's Secret Service when one answers, else a key file
// readable by the user alone, outside the data folder, so a copied data folder carries no key).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.hpp"

namespace larkspan::platform {

// Seals bytes so that only this user's key opens them (a format marker, a fresh nonce, the
// ciphertext and its tag). The key is made on first use; the failure carries the system's text
// when no key can be had.
[[nodiscard]] Result<std::string> protect_data(std::string_view plain);

// The bytes that protect_data sealed under this user's key; nullopt for anything else (another
// format, another key, altered bytes). Never makes a key.
[[nodiscard]] std::optional<std::string> unprotect_data(std::string_view sealed);

// The smallest sealed size: what protect_data adds to the plain bytes.
[[nodiscard]] std::size_t protection_overhead();

// Where the key file lives: $XDG_CONFIG_HOME/larkspan (an absolute XDG_CONFIG_HOME), else
// ~/.config/larkspan, looked up afresh at every call.
[[nodiscard]] std::filesystem::path key_file_path();

} // namespace larkspan::platform
