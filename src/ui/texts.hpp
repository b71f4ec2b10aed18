#pragma once
// The program's own texts in the user's language. Every text the program writes into its markup
// goes through tr(); values that come from the user's data (a history entry, a header) never do.
#include <initializer_list>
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
// The same, not escaped: for a property set from code (SetText, a tooltip, a dialog's title).
[[nodiscard]] std::string tr_plain(std::string_view text);
// A text with figures or names in it: the translated pattern with %1 ... %9 replaced by the values
// in order (a value is never read for marks itself); not escaped.
[[nodiscard]] std::string tr_fill(std::string_view pattern, std::initializer_list<std::string_view> values);
// A markup template with each "{tr:text}" replaced by tr(text). Run it on the program's own
// template before any value is spliced in, so user data can never be taken for a mark.
[[nodiscard]] std::string with_texts(std::string_view markup_template);
// Every text tr() is given, as listed for the extraction tool.
[[nodiscard]] std::span<const std::string_view> program_texts();

} // namespace larkspan::ui
