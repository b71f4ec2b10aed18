#include "history_window/history_window.hpp"

#include "history_window/history_search.hpp"

namespace larkspan::ui {

platform::Result<void> open_history_window() {
    return std::unexpected(platform::Failure{platform::E_FAIL_CODE, "not built yet"});
}
void close_history_window() {}
bool history_window_open() { return false; }
void favorites_changed() {}
platform::Result<void> refresh_view() { return {}; }

bool entry_matches(const HistoryEntry& entry, std::string_view query) {
    auto key = search_key(query);
    if (key.empty()) return true;
    std::string fields;
    append_entry_fields(fields, entry);
    return fields.find(key) != std::string::npos;
}

bool favorite_matches(const Favorite& favorite, std::string_view query) {
    auto key = search_key(query);
    return key.empty() || unicode_lower(favorite.name).find(key) != std::string::npos ||
           entry_matches(favorite.entry, query);
}

std::string summary_text(std::size_t, std::size_t, std::string_view, std::string_view empty_text,
                         std::string_view) {
    return std::string(empty_text);
}

} // namespace larkspan::ui
