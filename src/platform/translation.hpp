#pragma once
// The user's language: a catalog of translated texts, loaded once, and the one call that looks a
// text up in it.
#include <span>
#include <string>
#include <string_view>

namespace larkspan::platform {

// Loads "<catalog>_<language>.qm" for the first of the user's languages (LANGUAGE, then LANG, as
// the desktop's locale gives them) that has one, trying "de_AT" before "de"; folders are tried in
// order, relative ones against the program's own folder. English needs none. Qt's own catalog of
// that language (its widgets' standard texts) is loaded with it when the system has one. Returns
// the language loaded, empty when none was. Call after initialize_platform; calling it again
// replaces the catalogs.
std::string load_translations(std::string_view catalog, std::span<const std::string_view> folders);

// The text in the user's language, or the text itself when the catalog has no translation.
[[nodiscard]] std::string translate(std::string_view text);

} // namespace larkspan::platform
