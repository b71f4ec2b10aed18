#pragma once
// Per-user protection of secrets kept in the user's files: authenticated encryption under a key
// that only this user can read (the desktop's Secret Service when one answers, else a key file
// readable by the user alone, outside the data folder, so a copied data folder carries no key).
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/failure.hpp"

namespace larkspan::platform {

// The protected form of a secret: Base64 text (RFC 4648) that only this user's key opens.
// An empty text stays empty. Fails with the system's text when no key can be had.
[[nodiscard]] Result<std::string> protect_secret(std::string_view plain);

// The plain text of a stored secret. A value that does not open (a plain value written before,
// one protected under another key) is returned as it is.
[[nodiscard]] std::string unprotect_secret(std::string_view stored);

// Where the key file lives: $XDG_CONFIG_HOME/larkspan (an absolute XDG_CONFIG_HOME), else
// ~/.config/larkspan, looked up afresh at every call.
[[nodiscard]] std::filesystem::path key_file_path();

} // namespace larkspan::platform
