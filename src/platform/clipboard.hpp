#pragma once
// The desktop's clipboard, as text.
#include <string>
#include <string_view>

namespace larkspan::platform {

// Puts the text on the clipboard (and on the selection, where the desktop has one), replacing
// what was there. Does nothing before the platform has started.
void set_clipboard_text(std::string_view text);
// The clipboard's text; empty when it holds none.
[[nodiscard]] std::string clipboard_text();

} // namespace larkspan::platform
