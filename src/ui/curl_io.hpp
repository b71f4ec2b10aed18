#pragma once
// curl commands in and out of a tab: a command pasted into the URL box or given to the import
// dialog fills the tab; Copy as curl puts the tab's request on the clipboard as a command.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/failure.hpp"
#include "platform/xaml.hpp"
#include "ui/request_page.hpp"

namespace larkspan::ui {

// TextChanged of the URL box: a change that inserts a whole curl command at once (a paste, not
// typing) replaces the tab's request by the command's. Reports its own failures.
void on_url_text_for_curl(RequestTab& tab);

// Fills the tab from the command; what could not be imported is shown in one message.
[[nodiscard]] platform::Result<void> import_curl_into(RequestTab& tab, std::string_view command);

// File > Import curl command...: a multi-line box; Import fills the selected tab (or a new one).
[[nodiscard]] platform::Result<platform::ContentDialog> open_curl_import_dialog(const platform::UIElement& anchor);

// The command for the tab with the active environment applied. Without secrets, the auth
// fields and credential headers are placeholders and secret variables stay {{name}}.
[[nodiscard]] platform::Result<std::string> curl_command_for(const RequestTab& tab, bool include_secrets);

// Copy as curl (placeholders for secrets) and Copy as curl with secrets (after a confirmation).
[[nodiscard]] platform::Result<void> copy_as_curl(std::uint64_t tab_id);
[[nodiscard]] platform::Result<void> copy_as_curl_with_secrets(std::uint64_t tab_id);

} // namespace larkspan::ui
