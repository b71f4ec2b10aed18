#include "ui/response_view.hpp"

#include "http/response_text.hpp"
#include "platform/try.hpp"
#include "ui/markup.hpp"
#include "ui/report.hpp"
#include "ui/splice.hpp"
#include "ui/tabs.hpp"

namespace larkspan::ui {

using platform::Visibility;

StatusBrushes status_class_brushes(std::uint16_t status) {
    if (status >= 200 && status <= 299)
        return {"SystemFillColorSuccessBrush", "SystemFillColorSuccessBackgroundBrush"};
    if (status >= 300 && status <= 399)
        return {"SystemFillColorAttentionBrush", "SystemFillColorAttentionBackgroundBrush"};
    if (status >= 400 && status <= 499)
        return {"SystemFillColorCautionBrush", "SystemFillColorCautionBackgroundBrush"};
    return failure_brushes();
}

StatusBrushes failure_brushes() {
    return {"SystemFillColorCriticalBrush", "SystemFillColorCriticalBackgroundBrush"};
}

std::string status_badge_markup(std::string_view text, const StatusBrushes& brushes) {
    return splice(
        R"(<Border @@ CornerRadius="4" Padding="8,2" VerticalAlignment="Center" Background="{ThemeResource @@}">
  <TextBlock Text="@@" FontWeight="SemiBold" Foreground="{ThemeResource @@}"/>
</Border>)",
        {XMLNS, brushes.background, escape_attr(text), brushes.foreground});
}

std::string plain_badge_markup(std::string_view text) {
    return splice(
        R"(<TextBlock @@ Text="@@" VerticalAlignment="Center" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>)",
        {XMLNS, escape_attr(text)});
}

OutcomeTexts outcome_texts(const SendOutcome& outcome) {
    OutcomeTexts texts;
    if (!outcome) {
        texts.failed = true;
        texts.status = "Error";
        texts.brushes = failure_brushes();
        texts.body = "Could not send request:\n\n" + outcome.error();
        return texts;
    }
    const ResponseData& response = *outcome;
    texts.status = format_status_text(response.status, response.reason);
    texts.brushes = status_class_brushes(response.status);
    texts.elapsed = format_elapsed_text(response.elapsed);
    texts.size = format_size_text(response.body_size);
    texts.body = format_body_text(response.body, response.headers);
    texts.headers = format_headers_text(response.version, response.status, response.reason, response.headers);
    return texts;
}

namespace {

[[nodiscard]] platform::Result<void> append_badge(const RequestTab& tab, const std::string& xaml) {
    auto badge = TRY(load_xaml<platform::UIElement>(xaml));
    auto badges = tab.StatusHost.Children();
    badges.Append(badge);
    return {};
}

} // namespace

platform::Result<void> show_outcome_texts(RequestTab& tab, const OutcomeTexts& texts) {
    tab.SendButton.SetIsEnabled(true);
    tab.Busy.SetIsActive(false);
    tab.Busy.SetVisibility(Visibility::Collapsed);
    tab.ResponsePlaceholder.SetVisibility(Visibility::Collapsed);
    tab.StatusHost.Children().Clear();

    TRY(append_badge(tab, status_badge_markup(texts.status, texts.brushes)));
    if (!texts.failed) {
        TRY(append_badge(tab, plain_badge_markup(texts.elapsed)));
        TRY(append_badge(tab, plain_badge_markup(texts.size)));
    }
    tab.ResponseBody.SetText(texts.body);
    tab.ResponseHeaders.SetText(texts.headers);
    update_response_panes(tab);
    return {};
}

platform::Result<void> show_outcome(RequestTab& tab, const SendOutcome& outcome) {
    return show_outcome_texts(tab, outcome_texts(outcome));
}

void update_response_panes(const RequestTab& tab) {
    const bool placeholder_shown = tab.ResponsePlaceholder.Visibility() != Visibility::Collapsed;
    auto body = tab.ResponseBody;
    auto headers = tab.ResponseHeaders;
    body.SetVisibility(!placeholder_shown && tab.response_shows_body ? Visibility::Visible
                                                                     : Visibility::Collapsed);
    headers.SetVisibility(!placeholder_shown && !tab.response_shows_body ? Visibility::Visible
                                                                         : Visibility::Collapsed);
}

namespace {

[[nodiscard]] platform::Result<void> switch_response_pane(std::uint64_t tab_id,
                                                          const platform::SelectorBar* sender) {
    auto tab = find_tab(tab_id);
    if (!tab) return {};
    platform::SelectorBar bar;
    if (sender)
        bar = *sender;
    else
        bar = TRY(find_named<platform::SelectorBar>(tab->tab_item.Content(), "ResponseTabs"));
    const auto item = bar.SelectedItem();
    if (!item) return std::unexpected(platform::Failure{}); // no item yields no text to read
    tab->response_shows_body = item.Text() == "Body";
    update_response_panes(*tab);
    return {};
}

void report_pane_failure(std::uint64_t tab_id, const platform::Result<void>& done) {
    if (!done) report_tab_failure(tab_id, done.error());
}

} // namespace

void on_response_tabs_selection_changed(std::uint64_t tab_id) {
    report_pane_failure(tab_id, switch_response_pane(tab_id, nullptr));
}

void on_response_tabs_selection_changed(std::uint64_t tab_id, const platform::SelectorBar& bar) {
    report_pane_failure(tab_id, switch_response_pane(tab_id, &bar));
}

} // namespace larkspan::ui
