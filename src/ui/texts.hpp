#pragma once
// The program's own texts in the user's language. Every text the program writes into its markup
// goes through tr(); values that come from the user's data (a history entry, a header) never do.
#include <span>
#include <string>
#include <string_view>

namespace larkspan::ui {

// The translation catalog's name and context.
inline constexpr std::string_view TEXTS_CATALOG = "larkspan";

// Loads the catalog for the user's languages from the installed place beside the program.
void load_program_texts();
// The text in the user's language (the text itself in English); escaped for an attribute value.
[[nodiscard]] std::string tr(std::string_view text);
// Every text tr() is given, as listed for the extraction tool.
[[nodiscard]] std::span<const std::string_view> program_texts();

} // namespace larkspan::ui
