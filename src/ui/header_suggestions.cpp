#include "ui/header_suggestions.hpp"

#include "model/text.hpp"

namespace larkspan::ui {

std::vector<std::string> header_suggestions(std::string_view text) {
    std::vector<std::string> result;
    const std::string query = ascii_lower(trim_white_space(text));
    if (query.empty()) return result;

    // Made once: this runs on every keystroke in a header name.
    static const auto lowered = [] {
        std::array<std::string, HEADER_NAMES.size()> names;
        for (std::size_t i = 0; i < HEADER_NAMES.size(); ++i)
            names[i] = ascii_lower(HEADER_NAMES[i]);
        return names;
    }();

    for (std::size_t i = 0; i < HEADER_NAMES.size() && result.size() < MAX_SUGGESTIONS; ++i) {
        if (lowered[i] != query && lowered[i].starts_with(query)) result.emplace_back(HEADER_NAMES[i]);
    }
    for (std::size_t i = 0; i < HEADER_NAMES.size() && result.size() < MAX_SUGGESTIONS; ++i) {
        if (lowered[i] != query && !lowered[i].starts_with(query) && lowered[i].contains(query))
            result.emplace_back(HEADER_NAMES[i]);
    }
    return result;
}

void attach_header_suggestions(const platform::AutoSuggestBox& key_field) {
    auto field = key_field;
    // Only typing recomputes: a text set by code (loading an entry) or by choosing a suggestion
    // must not open the list. Setting the items cannot fail, so no "header suggestions: " line
    // can arise here.
    field.TextChanged(
        [](const platform::AutoSuggestBox& sender, platform::AutoSuggestBoxTextChangedEventArgs& args) {
            if (args.Reason() != platform::AutoSuggestionBoxTextChangeReason::UserInput) return;
            auto box = sender;
            box.SetItemsSource(header_suggestions(box.Text()));
        });
}

} // namespace larkspan::ui
