#pragma once
// Opening a web address in the desktop's browser.
#include "platform/failure.hpp"

#include <string_view>

namespace larkspan::platform {

// Runs the desktop's opener (xdg-open) with the address as its one argument, without a shell,
// and waits for it. A failure carries the opener's exit status as its code (127 when it could not
// be started, 128 + signal number when it was killed); the message is empty, for the caller to word.
[[nodiscard]] Result<void> open_web_address(std::string_view address);

} // namespace larkspan::platform
