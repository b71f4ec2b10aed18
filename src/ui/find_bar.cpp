/*
 * Searches the response text a tab is showing and marks the matches in its viewer. What it knows
 * lives in the tab's card: find_open, the last result in find (its query and matches) and the
 * index current. refresh_find computes the matches and find_step only moves current among them;
 * both end in show_matches, which draws the marks and the count. The handlers set by wire_find_bar
 * hold the tab's id and look the tab up at each event, so one that is gone makes them do nothing.
 * The card must exist before wire_find_bar or refresh_find is called.
 */
#include "ui/find_bar.hpp"

#include <string>

#include "platform/accelerators.hpp"
#include "platform/try.hpp"
#include "ui/markup.hpp"
#include "ui/response_view.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {

using platform::Visibility;

// The bar starts collapsed; open_find and close_find switch it. The box has the only star column,
// so it gives up width first, and the count's minimum width keeps the box and buttons from
// shifting while short counts change.
std::string find_bar_markup() {
    return with_texts(R"xml(<Grid x:Name="FindBar" ColumnSpacing="6" Visibility="Collapsed">
    <Grid.ColumnDefinitions>
      <ColumnDefinition Width="*"/>
      <ColumnDefinition Width="Auto"/>
      <ColumnDefinition Width="Auto"/>
      <ColumnDefinition Width="Auto"/>
      <ColumnDefinition Width="Auto"/>
      <ColumnDefinition Width="Auto"/>
    </Grid.ColumnDefinitions>
    <TextBox x:Name="FindBox" PlaceholderText="{tr:Find in response}" AutomationProperties.Name="{tr:Find in response}" IsSpellCheckEnabled="False"/>
    <TextBlock x:Name="FindCount" Grid.Column="1" MinWidth="72" VerticalAlignment="Center" TextAlignment="Right" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
    <CheckBox x:Name="FindCase" Grid.Column="2" Content="{tr:Match case}" ToolTipService.ToolTip="{tr:Match case}"/>
    <Button x:Name="FindPrevious" Grid.Column="3" Content="{tr:Previous}" ToolTipService.ToolTip="{tr:Previous match (Shift+Enter, Shift+F3)}"/>
    <Button x:Name="FindNext" Grid.Column="4" Content="{tr:Next}" ToolTipService.ToolTip="{tr:Next match (Enter, F3)}"/>
    <Button x:Name="FindClose" Grid.Column="5" ToolTipService.ToolTip="{tr:Close (Escape)}" AutomationProperties.Name="{tr:Close find}"><FontIcon Glyph="&#xE711;" FontSize="12"/></Button>
  </Grid>)xml");
}

// `current` counts from zero and is shown from one: 2 with a total of 41 gives "3 of 41". The
// query is tested before the total, so an empty box shows nothing instead of "No results".
std::string find_count_text(std::size_t current, std::size_t total, bool has_query) {
    if (!has_query) return {};
    if (total == 0) return tr_plain("No results");
    return tr_fill("%1 of %2", {std::to_string(current + 1), std::to_string(total)});
}

namespace {

// The matches in the viewer's units, the current one marked and scrolled into view.
void show_matches(RequestTab& tab) {
    ResponseCard& card = *tab.card;
    const std::string& text = shown_viewer_text(tab);
    // card.current indexes both the matches and these ranges, so there must be one range for each
    // match, in the same order.
    const auto ranges = to_viewer_ranges(text, card.find.matches);
    std::vector<platform::TextRange> marks;
    marks.reserve(ranges.size());
    for (const ViewerRange& r : ranges)
        marks.push_back({r.begin, r.end});
    // Read before the move below: the order in which arguments are evaluated is not fixed, so
    // `marks` could already be empty there. Without matches the current index is -1, not
    // card.current, which would be 0.
    const bool any = !marks.empty();
    shown_viewer(tab).SetHighlights(std::move(marks), any ? static_cast<std::int32_t>(card.current) : -1);
    card.FindCount.SetText(find_count_text(card.current, card.find.matches.size(), !card.find.query.empty()));
}

// Both viewers are cleared, not just the shown one, because the pane may have changed since the
// marks were set.
void clear_marks(RequestTab& tab) {
    tab.ResponseBody.SetHighlights({}, -1);
    tab.ResponseHeaders.SetHighlights({}, -1);
}

} // namespace

void refresh_find(RequestTab& tab, bool text_changed) {
    ResponseCard& card = *tab.card;
    // An empty query makes the search below get no previous result, so it goes through the whole
    // text. The old matches stay for now and still give the anchor.
    if (text_changed) card.find.query.clear(); // the candidates were of another text
    // Done before the test for an open bar, so a closed bar leaves no marks either.
    clear_marks(tab);
    if (!card.find_open) return;
    const std::string query = card.FindBox.Text();
    const bool match_case = card.FindCase.IsChecked();
    const std::string& text = shown_viewer_text(tab);
    // The current match stays where it was while the query grows, as editors keep it.
    const std::size_t anchor =
        card.current < card.find.matches.size() ? card.find.matches[card.current].begin : 0;
    // The anchor has to be read before this move, which takes the matches out of the card.
    // `previous` stays alive through the search, which is given a pointer to it.
    FindResult previous = std::move(card.find);
    card.find = find_in_text(text, query, match_case, previous.query.empty() ? nullptr : &previous);
    card.current = match_index_from(card.find, anchor);
    // Past the last match the search starts over at the first. With no matches current becomes 0
    // as well, and the anchor's bounds test above copes with that on the next call.
    if (card.current >= card.find.matches.size()) card.current = 0;
    show_matches(tab);
}

void open_find(std::uint64_t tab_id) {
    auto tab = find_tab(tab_id);
    if (!tab || !tab->card) return;
    ResponseCard& card = *tab->card;
    const bool was_open = card.find_open;
    // Set before refresh_find, which returns early while the bar counts as closed.
    card.find_open = true;
    card.FindBar.SetVisibility(Visibility::Visible);
    // Only a closed bar starts afresh, with the anchor at 0. close_find leaves the box's text
    // alone, so the last query is searched again in the text shown now. If the bar is already
    // open, its matches and current one are kept and just the focus and selection change.
    if (!was_open) {
        card.find = {};
        card.current = 0;
        refresh_find(*tab);
    }
    (void)card.FindBox.Focus(platform::FocusState::Keyboard);
    card.FindBox.SelectAll();
}

void close_find(std::uint64_t tab_id) {
    auto tab = find_tab(tab_id);
    if (!tab || !tab->card) return;
    ResponseCard& card = *tab->card;
    card.find_open = false;
    card.find = {};
    card.FindBar.SetVisibility(Visibility::Collapsed);
    card.FindCount.SetText("");
    clear_marks(*tab);
    // The focus returns to the text that was searched, or to the URL box when none shows.
    if (!shown_viewer(*tab).Focus(platform::FocusState::Keyboard))
        (void)tab->UrlBox.Focus(platform::FocusState::Keyboard);
}

void find_step(std::uint64_t tab_id, bool forward) {
    auto tab = find_tab(tab_id);
    if (!tab || !tab->card) return;
    ResponseCard& card = *tab->card;
    // With the bar closed, the first F3 opens it and repeats the search without stepping, so the
    // match found first is not skipped.
    if (!card.find_open) {
        open_find(tab_id);
        return;
    }
    const std::size_t total = card.find.matches.size();
    // Also keeps the remainder below from dividing by zero.
    if (total == 0) return;
    // Steps wrap at both ends. Adding total before taking 1 keeps the unsigned value from going
    // below zero: with 41 matches, back from 0 gives (0 + 41 - 1) % 41 = 40, and forward from 40
    // gives 41 % 41 = 0.
    card.current = forward ? (card.current + 1) % total : (card.current + total - 1) % total;
    show_matches(*tab);
}

platform::Result<void> wire_find_bar(RequestTab& tab, const platform::UIElement& page) {
    const std::uint64_t id = tab.tab_id;
    ResponseCard& card = *tab.card;
    // Typing passes no text_changed, so the last result can be refined.
    card.FindBox.TextChanged([id](const platform::Object&, platform::TextChangedEventArgs&) {
        if (auto found = find_tab(id); found && found->card && found->card->find_open) refresh_find(*found);
    });
    card.FindCase.Click([id](const platform::Object&, platform::RoutedEventArgs&) {
        auto found = find_tab(id);
        if (!found || !found->card) return;
        refresh_find(*found, true); // a new case setting searches afresh
    });
    card.FindNext.Click([id](const platform::Object&, platform::RoutedEventArgs&) { find_step(id, true); });
    card.FindPrevious.Click(
        [id](const platform::Object&, platform::RoutedEventArgs&) { find_step(id, false); });
    card.FindClose.Click([id](const platform::Object&, platform::RoutedEventArgs&) { close_find(id); });

    using platform::VirtualKey;
    using platform::VirtualKeyModifiers;
    const platform::UIElement bar = card.FindBar;
    // Enter steps from the box only: on the bar's buttons it presses them.
    const platform::UIElement box = card.FindBox;
    platform::add_scoped_accelerator(box, VirtualKeyModifiers::None, VirtualKey::Enter,
                                     [id] { find_step(id, true); });
    platform::add_scoped_accelerator(box, VirtualKeyModifiers::Shift, VirtualKey::Enter,
                                     [id] { find_step(id, false); });
    // Escape belongs to the bar, so it closes from the box and the buttons alike.
    platform::add_scoped_accelerator(bar, VirtualKeyModifiers::None, VirtualKey::Escape,
                                     [id] { close_find(id); });
    // F3 works from anywhere in the card's page, as in editors.
    platform::add_scoped_accelerator(page, VirtualKeyModifiers::None, VirtualKey::F3,
                                     [id] { find_step(id, true); });
    platform::add_scoped_accelerator(page, VirtualKeyModifiers::Shift, VirtualKey::F3,
                                     [id] { find_step(id, false); });
    return {};
}

} // namespace larkspan::ui
