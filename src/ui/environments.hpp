#pragma once
// Environments in the main window: the selector in the top row, the editor dialog, and what a
// send and the URL box take from the active environment.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "model/variables.hpp"
#include "platform/failure.hpp"
#include "platform/xaml.hpp"
#include "storage/environments.hpp"
#include "ui/request_page.hpp"

namespace larkspan::ui {

inline constexpr std::string_view NO_ENVIRONMENT = "No environment";

// The selector and its edit button, for the main window's top row (column 1 of its grid).
[[nodiscard]] std::string environment_selector_markup();
// Reads environments.json (a failure is reported and leaves none), fills the selector and wires it.
[[nodiscard]] platform::Result<void> wire_environment_selector(const platform::Object& root);

// The environments as this window last read or wrote them.
[[nodiscard]] const Environments& known_environments();
// The variables of the active environment; none when no environment is active.
[[nodiscard]] std::vector<Variable> active_variables();
// Makes the environment of this name active (none for an empty name or one not in the list),
// updates the selector and stores the choice.
[[nodiscard]] platform::Result<void> select_environment(std::string_view name);

// The editor: adds, renames, duplicates and deletes environments and edits their variables;
// Save replaces the list in environments.json.
[[nodiscard]] platform::Result<platform::ContentDialog> open_environment_editor(const platform::UIElement& anchor);

// What a send takes from the active environment: the entry to send, and the URL to show in the
// card with secrets masked (empty when the request used no variable).
struct PreparedSend {
    HistoryEntry entry;
    std::string shown_url;
};
[[nodiscard]] std::expected<PreparedSend, VariableFailure> apply_active_environment(const HistoryEntry& entry);

// The URL box's tooltip: each reference of the URL with its value (masked for secrets); empty
// for a URL without references.
[[nodiscard]] std::string url_variables_tooltip(std::string_view url, const std::vector<Variable>& variables);
void refresh_url_tooltip(const RequestTab& tab);
// Hovering one {{name}} of the URL box shows that variable's value (masked for secrets).
void attach_url_hover(const RequestTab& tab);

// Appends "Sent to <url>" to the card's status row.
[[nodiscard]] platform::Result<void> show_sent_url(const RequestTab& tab, std::string_view url);

} // namespace larkspan::ui
