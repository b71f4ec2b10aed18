#pragma once
// The open tabs kept across restarts and crashes: restored into a new window before it is first
// shown, looked at a few times a second and written to open_tabs.json when they changed, and
// written a last time when the window closes.
#include <chrono>
#include <optional>
#include <string>

#include "platform/failure.hpp"
#include "platform/xaml.hpp"
#include "storage/open_tabs.hpp"

namespace larkspan::ui {

// How often the tabs are compared with what was last written. An edit is on disk within about
// two of these, whatever kind of control it was made in, with no handler on any of them.
inline constexpr std::chrono::milliseconds SESSION_LOOK = std::chrono::milliseconds(250);

// The window's tabs as they are now: every editor field, the selected tab and each tab's section.
[[nodiscard]] platform::Result<OpenTabs> capture_session();

// Opens the saved tabs into the window that is being built (one empty tab when there are none);
// the message of a damaged file, when one was set aside, for the caller to show once.
[[nodiscard]] platform::Result<std::optional<std::string>> restore_session();

// Shows restore_session's message over the window, once per start; the dialog stays reachable
// through `set_aside_dialog` (null when the last start had nothing to say).
[[nodiscard]] platform::Result<void> say_set_aside(const platform::UIElement& anchor, const std::string& message);
[[nodiscard]] platform::ContentDialog set_aside_dialog();

// Whether the last restore_session opened saved tabs (rather than one empty tab).
[[nodiscard]] bool tabs_were_restored();

// Starts the looks; the first one sees the restored tabs as already written.
void start_session_saving();
// Ends the looks and writes the tabs one last time if they changed; the window still exists.
void stop_session_saving();

} // namespace larkspan::ui
