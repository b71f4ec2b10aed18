/*
 * Adds key combinations to elements and moves the focus when a section is shown. Both attach
 * functions go through add_accelerator, which loads each accelerator from a piece of markup, so a
 * failure to load it is returned to the caller.
 */
#include "ui/keyboard.hpp"

#include <string>

#include "platform/try.hpp"
#include "ui/markup.hpp"
#include "ui/request_page.hpp"
#include "ui/splice.hpp"
#include "ui/tabs.hpp"

namespace larkspan::ui {

using namespace platform;

Result<void> add_accelerator(const UIElement& owner, std::string_view modifiers, std::string_view key,
                             std::function<void()> action) {
    auto accelerator = TRY(load_xaml<KeyboardAccelerator>(
        splice(R"xml(<KeyboardAccelerator @@ Modifiers="@@" Key="@@"/>)xml", {XMLNS, modifiers, key})));
    // With no action no handler is set, and the key falls to the owner's own click.
    if (action)
        accelerator.Invoked([action = std::move(action)](const KeyboardAccelerator&,
                                                         KeyboardAcceleratorInvokedEventArgs& args) {
            // Marked before the action runs, so that the key press is not also treated as a click
            // on the owner.
            args.SetHandled(true);
            action();
        });
    owner.KeyboardAccelerators().Append(accelerator);
    return {};
}

Result<void> attach_window_keys(const UIElement& root, const Window& window) {
    return add_accelerator(root, "Control", "Q", [window] { window.Close(); });
}

Result<void> attach_page_keys(const RequestTab& tab) {
    TRY(add_accelerator(tab.SendButton, "Control", "Enter", nullptr));
    const std::uint64_t id = tab.tab_id;
    // Holds the id, not the tab, so a closed tab is simply not found.
    return add_accelerator(tab.UrlBox, "Control", "L", [id] {
        auto found = find_tab(id);
        if (!found) return;
        if (found->UrlBox.Focus(FocusState::Keyboard)) found->UrlBox.SelectAll();
    });
}

void focus_section(const SelectorBar& bar, const UIElement& page) {
    if (bar.FocusState() != FocusState::Unfocused) return;
    if (Control first = FocusManager::FindFirstFocusableElement(page))
        (void)first.Focus(FocusState::Pointer); // a section without controls leaves the focus where it is
}

} // namespace larkspan::ui
