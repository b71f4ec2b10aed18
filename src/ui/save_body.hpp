#pragma once
// Save response body…: the whole received body, byte for byte, where the user chooses.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "ui/spooled_body.hpp"

namespace larkspan::ui {

// Ctrl+S and the card's button: asks for a path, then writes. Nothing happens before a response.
void save_response_body(std::uint64_t tab_id);

// Replaces the file at `path` with `bytes` crash-safely; the failure is the system's text.
[[nodiscard]] std::expected<void, std::string> write_body_file(const std::string& path,
                                                               std::string_view bytes);
// The same with the whole of a streamed body, copied from its file.
[[nodiscard]] std::expected<void, std::string> copy_body_file(const std::string& path, const SpooledBody& body);

} // namespace larkspan::ui
