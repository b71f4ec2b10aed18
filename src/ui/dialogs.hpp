#pragma once
// The program's dialogs: confirmation, save to favorites and About, and opening the web site.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/failure.hpp"
#include "platform/xaml.hpp"
#include "product_version.hpp"

namespace larkspan::ui {

inline constexpr std::string_view PRODUCT_NAME = "Larkspan";
inline constexpr std::string_view PRODUCT_VERSION = LARKSPAN_VERSION_TEXT;
inline constexpr std::string_view COMPANY_NAME = "Corvella";
// The maker's web site, a build setting.
extern const std::string_view WEBSITE_ADDRESS;

// Runs inside the dialog's primary button; a failure keeps the dialog open and shows its
// message in DialogError.
using PrimaryAction = std::function<platform::Result<void>()>;
// The same, given the dialog it runs in (to read its content elements).
using DialogAction = std::function<platform::Result<void>(const platform::ContentDialog& dialog)>;

// The common template with the content markup spliced in; title and button text are escaped. The
// content is the program's own template: its {tr:} marks are filled here (values go in as initial texts).
[[nodiscard]] std::string dialog_markup(std::string_view title, std::string_view primary_button_text,
                                        std::string_view content_markup);
[[nodiscard]] std::string about_markup();

// Loads the common dialog over the anchor's window, sets the initial texts of named content
// elements (name, text) and shows it; returns at once. Title and button text are the program's own
// texts and are translated here; a message may carry values, so its caller translates it. The open_* functions hand back the dialog
// that is showing, which callers normally drop (the dialog lives until it closes).
[[nodiscard]] platform::Result<platform::ContentDialog>
show_dialog(const platform::UIElement& anchor, std::string_view title, std::string_view primary_button_text,
            std::string_view content_markup, DialogAction action,
            const std::vector<std::pair<std::string_view, std::string>>& initial_texts);

[[nodiscard]] platform::Result<platform::ContentDialog>
open_confirmation_dialog(const platform::UIElement& anchor, std::string_view title, std::string_view message,
                         std::string_view primary_button_text, PrimaryAction action);
[[nodiscard]] platform::Result<void>
show_confirmation_dialog(const platform::UIElement& anchor, std::string_view title, std::string_view message,
                         std::string_view primary_button_text, PrimaryAction action);

// The name a favorite gets when the prompt's box is left empty or blank.
[[nodiscard]] std::string default_favorite_name(std::string_view method_text, std::string_view url_text);

// The "Save to favorites" prompt of an open tab (a null dialog when the tab is gone).
[[nodiscard]] platform::Result<platform::ContentDialog> open_save_prompt(std::uint64_t tab_id);
// FavoriteButton Click; reports its own failures.
void save_to_favorites(std::uint64_t tab_id);

[[nodiscard]] platform::Result<platform::ContentDialog> open_about_dialog(const platform::UIElement& anchor);
[[nodiscard]] platform::Result<void> show_about_dialog(const platform::UIElement& anchor);

// Opens WEBSITE_ADDRESS in the desktop's browser.
[[nodiscard]] platform::Result<void> open_website();

} // namespace larkspan::ui
