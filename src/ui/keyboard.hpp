#pragma once
// The keyboard of the main window and its request pages: accelerators beside the menus', and
// where the focus goes when a section of a page is shown.
#include <functional>
#include <string_view>

#include "platform/failure.hpp"
#include "platform/xaml.hpp"

namespace larkspan::ui {

struct RequestTab;

// Adds an accelerator (Modifiers and Key as markup spells them) that acts while `owner` is shown
// in the active window. Without an action it clicks the owner, which must then be a button.
[[nodiscard]] platform::Result<void> add_accelerator(const platform::UIElement& owner, std::string_view modifiers,
                                                     std::string_view key, std::function<void()> action);

// Ctrl+Q closes the window.
[[nodiscard]] platform::Result<void> attach_window_keys(const platform::UIElement& root,
                                                        const platform::Window& window);

// Ctrl+Enter sends from anywhere in the page; Ctrl+L takes the focus to the URL with its text selected.
[[nodiscard]] platform::Result<void> attach_page_keys(const RequestTab& tab);

// A section chosen with the pointer takes the focus to its first control; arrow keys on the bar
// keep it on the bar, so that the next arrow reaches the next section.
void focus_section(const platform::SelectorBar& bar, const platform::UIElement& page);

} // namespace larkspan::ui
