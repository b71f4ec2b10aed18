#pragma once
// The response card of a request page: badges, body and headers texts, and the Body / Headers
// switch.
#include <cstdint>
#include <string>
#include <string_view>

#include "http/transport.hpp"
#include "platform/failure.hpp"
#include "ui/request_page.hpp"

namespace larkspan::ui {

// The theme brushes of a status badge, by status class. Shared with the history rows.
struct StatusBrushes {
    std::string_view foreground;
    std::string_view background;
    bool operator==(const StatusBrushes&) const = default;
};

// Success for 2xx, Attention for 3xx, Caution for 4xx, Critical for everything else.
[[nodiscard]] StatusBrushes status_class_brushes(std::uint16_t status);
// The Critical brushes, which every failure uses.
[[nodiscard]] StatusBrushes failure_brushes();

// One loadable badge fragment each; the text is escaped here.
[[nodiscard]] std::string status_badge_markup(std::string_view text, const StatusBrushes& brushes);
[[nodiscard]] std::string plain_badge_markup(std::string_view text);

// The card's texts of one outcome, made before anything is touched so that they can be
// prepared away from the UI thread.
struct OutcomeTexts {
    bool failed = false;
    std::string status; // badge text ("Error" for a failure)
    StatusBrushes brushes;
    std::string elapsed; // empty for a failure
    std::string size;    // empty for a failure
    std::string body;
    std::string headers;
};

[[nodiscard]] OutcomeTexts outcome_texts(const SendOutcome& outcome);

// Leaves the busy state and replaces the card's badges and texts; the first failing UI call
// ends it and is returned.
[[nodiscard]] platform::Result<void> show_outcome(RequestTab& tab, const SendOutcome& outcome);
[[nodiscard]] platform::Result<void> show_outcome_texts(RequestTab& tab, const OutcomeTexts& texts);

// Shows the body or the headers text by the selector, both hidden while the placeholder shows.
void update_response_panes(const RequestTab& tab);

// SelectionChanged of the card's ResponseTabs bar; the first form finds the bar in the tab's page.
void on_response_tabs_selection_changed(std::uint64_t tab_id);
void on_response_tabs_selection_changed(std::uint64_t tab_id, const platform::SelectorBar& bar);

} // namespace larkspan::ui
