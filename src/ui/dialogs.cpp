/*
 * Builds the program's modal dialogs from XAML text and connects their buttons to C++ actions.
 * Markup is spliced, loaded, tied to the anchor's XamlRoot, wired and then shown, in that order,
 * so the handlers are in place before a click can come. Confirmations and the save prompt go
 * through show_dialog, whose primary button leads to run_primary_action, where a failed action
 * leaves the dialog open with its message. The About dialog has a template of its own and takes
 * the same steps itself. The save action carries a tab id and looks the tab up again when it runs.
 */
#include "ui/dialogs.hpp"

#include "model/text.hpp"
#include "platform/try.hpp"
#include "platform/web_opener.hpp"
#include "storage/favorites.hpp"
#include "ui/editor_io.hpp"
#include "ui/history_hooks.hpp"
#include "ui/markup.hpp"
#include "ui/report.hpp"
#include "ui/splice.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"

#ifndef LARKSPAN_WEBSITE_ADDRESS
#error "LARKSPAN_WEBSITE_ADDRESS must be set by the build"
#endif

namespace larkspan::ui {

// The extern declaration in the header gives this const external linkage; without it a const at
// namespace scope would be local to this source. The view points at a string literal, so it stays
// valid for the whole run.
const std::string_view WEBSITE_ADDRESS = LARKSPAN_WEBSITE_ADDRESS;

namespace {

// The name Message must match the initial text that open_confirmation_dialog passes.
constexpr std::string_view MESSAGE_CONTENT =
    R"(<TextBlock x:Name="Message" TextWrapping="Wrap" MaxWidth="420"/>)";
// The name Input is looked up in three places: the initial text, the focus step on opening, and
// save_favorite.
constexpr std::string_view INPUT_CONTENT =
    R"(<TextBox x:Name="Input" Header="{tr:Name}" MinWidth="420" IsSpellCheckEnabled="False"/>)";

// Selects and focuses the name box of the save prompt; other dialogs have none.
void on_dialog_opened(const platform::ContentDialog& dialog) {
    auto input = find_named<platform::TextBox>(dialog, "Input");
    if (!input) return;
    input->SelectAll();
    (void)input->Focus(platform::FocusState::Programmatic); // a box that cannot take focus is still usable
}

// An empty action counts as success, so such a dialog simply closes.
void run_primary_action(const platform::ContentDialog& dialog,
                        platform::ContentDialogButtonClickEventArgs& args, const DialogAction& action) {
    auto done = action ? action(dialog) : platform::Result<void>{};
    if (done) return;
    // Cancelling the click is what keeps the dialog open, so the user can correct the input and
    // press the button again.
    args.SetCancel(true);
    auto error = find_named<platform::TextBlock>(dialog, "DialogError");
    if (!error) return; // the dialog stays open either way
    error->SetText(done.error().message);
    error->SetVisibility(platform::Visibility::Visible);
}

// The @@ slots are filled by position: namespaces, title, primary button text, content.
// DialogError starts collapsed and is made visible by run_primary_action.
constexpr std::string_view DIALOG_TEMPLATE = R"(<ContentDialog @@
    Style="{StaticResource DefaultContentDialogStyle}"
    Title="@@"
    PrimaryButtonText="@@"
    CloseButtonText="{tr:Cancel}"
    DefaultButton="Primary">
  <StackPanel Spacing="12">
    @@
    <TextBlock x:Name="DialogError" TextWrapping="Wrap" Visibility="Collapsed"
               Foreground="{ThemeResource SystemFillColorCriticalBrush}"/>
  </StackPanel>
</ContentDialog>)";

// Seven slots, in the order about_markup lists them; the website takes the last two, as visible
// text and as accessible name.
constexpr std::string_view ABOUT_TEMPLATE = R"(<ContentDialog @@
    Style="{StaticResource DefaultContentDialogStyle}"
    Title="@@"
    CloseButtonText="{tr:OK}"
    DefaultButton="Close">
  <StackPanel Spacing="16" MinWidth="360">
    <StackPanel Spacing="2">
      <TextBlock Text="@@" Style="{StaticResource SubtitleTextBlockStyle}"/>
      <TextBlock Text="@@" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
    </StackPanel>
    <StackPanel Spacing="2">
      <TextBlock Text="{tr:Company}" FontSize="12" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock Text="@@" FontWeight="SemiBold"/>
    </StackPanel>
    <StackPanel Spacing="2">
      <TextBlock Text="{tr:Website}" FontSize="12" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <HyperlinkButton x:Name="Website" Content="@@" Padding="0" AutomationProperties.Name="@@"/>
    </StackPanel>
  </StackPanel>
</ContentDialog>)";

} // namespace

// The {tr:} marks of the template are filled before the values go in, so a title that happens to
// contain such a mark is not translated by that pass.
std::string dialog_markup(std::string_view title, std::string_view primary_button_text,
                          std::string_view content_markup) {
    return splice(with_texts(DIALOG_TEMPLATE),
                  {XMLNS, escape_attr(title), escape_attr(primary_button_text), with_texts(content_markup)});
}

std::string about_markup() {
    const std::string product = escape_attr(PRODUCT_NAME);
    const std::string website = escape_attr(WEBSITE_ADDRESS);
    return splice(with_texts(ABOUT_TEMPLATE),
                  {XMLNS, escape_attr(tr_fill("About %1", {PRODUCT_NAME})), product,
                   escape_attr(tr_fill("Version %1", {PRODUCT_VERSION})), escape_attr(COMPANY_NAME), website,
                   escape_attr(tr_fill("Open %1", {WEBSITE_ADDRESS}))});
}

// Any failure before ShowAsync returns without showing anything, so callers never have a
// half-prepared dialog on the screen.
platform::Result<platform::ContentDialog>
show_dialog(const platform::UIElement& anchor, std::string_view title, std::string_view primary_button_text,
            std::string_view content_markup, DialogAction action,
            const std::vector<std::pair<std::string_view, std::string>>& initial_texts) {
    auto dialog = TRY(load_xaml<platform::ContentDialog>(
        dialog_markup(tr_plain(title), tr_plain(primary_button_text), content_markup)));
    // A ContentDialog needs a XamlRoot to know which window it belongs to; a null anchor, or one
    // that is not in a window, ends here.
    const auto root = anchor ? anchor.XamlRoot() : platform::XamlRoot{};
    if (!root) return std::unexpected(platform::Failure{});
    dialog.SetXamlRoot(root);
    dialog.Opened([](const platform::ContentDialog& sender, platform::ContentDialogOpenedEventArgs&) {
        on_dialog_opened(sender);
    });
    dialog.PrimaryButtonClick(
        [action = std::move(action)](const platform::ContentDialog& sender,
                                     platform::ContentDialogButtonClickEventArgs& args) {
            run_primary_action(sender, args, action);
        });
    // Runs before the dialog is shown, so that the Opened handler selects text that is already
    // there. A name that is missing, or that belongs to neither a TextBlock nor a TextBox, is a
    // failure.
    for (const auto& [name, text] : initial_texts) {
        auto element = TRY(find_named_object(dialog, name));
        if (auto block = element.as<platform::TextBlock>())
            block->SetText(text);
        else
            TRY(element.as<platform::TextBox>()).SetText(text);
    }
    TRY(dialog.ShowAsync());
    return dialog;
}

// Adapts an action without parameters to the DialogAction form. The message is set as element
// text, not spliced into markup, so it needs no escaping.
platform::Result<platform::ContentDialog>
open_confirmation_dialog(const platform::UIElement& anchor, std::string_view title, std::string_view message,
                         std::string_view primary_button_text, PrimaryAction action) {
    DialogAction run = [action = std::move(action)](const platform::ContentDialog&) {
        return action ? action() : platform::Result<void>{};
    };
    return show_dialog(anchor, title, primary_button_text, MESSAGE_CONTENT, std::move(run),
                       {{"Message", std::string(message)}});
}

platform::Result<void> show_confirmation_dialog(const platform::UIElement& anchor, std::string_view title,
                                                std::string_view message,
                                                std::string_view primary_button_text, PrimaryAction action) {
    TRY(open_confirmation_dialog(anchor, title, message, primary_button_text, std::move(action)));
    return {};
}

// The outer trim covers an empty part: "GET" with a blank URL gives "GET", not "GET ", and an
// empty method gives the URL alone.
std::string default_favorite_name(std::string_view method_text, std::string_view url_text) {
    std::string name(method_text);
    name += ' ';
    name += trim_white_space(url_text);
    return std::string(trim_white_space(name));
}

namespace {

// The save prompt's primary action; it remembers the tab id and the default name.
[[nodiscard]] platform::Result<void> save_favorite(const platform::ContentDialog& dialog,
                                                   std::uint64_t tab_id, const std::string& default_name) {
    auto input = TRY(find_named<platform::TextBox>(dialog, "Input"));
    std::string name(trim_white_space(input.Text()));
    if (name.empty()) name = default_name;
    // The tab may have been closed while the prompt was open; then nothing is stored and the
    // dialog closes as after a success.
    auto tab = find_tab(tab_id);
    if (!tab) return {};
    Favorite favorite{std::move(name), TRY(capture_request(*tab))};
    // The storage error becomes the failure's message, which the prompt shows while it stays open.
    // The announcement below is reached only once the favorite is stored.
    if (auto added = add_favorite(favorite); !added)
        return std::unexpected(platform::Failure{platform::E_FAIL_CODE, added.error()});
    announce_favorites_changed();
    return {};
}

} // namespace

platform::Result<platform::ContentDialog> open_save_prompt(std::uint64_t tab_id) {
    auto found = find_tab(tab_id);
    if (!found) return platform::ContentDialog{};
    const RequestTab& tab = *found;
    // A tab the user named offers its name.
    const std::string default_name =
        tab.title.empty() ? default_favorite_name(header_method_text(tab), tab.UrlBox.Text()) : tab.title;
    // Holds the id and a copy of the name, not the tab, because the action runs later, when the
    // tab may be gone.
    DialogAction save = [tab_id = tab.tab_id, default_name](const platform::ContentDialog& dialog) {
        return save_favorite(dialog, tab_id, default_name);
    };
    return show_dialog(tab.SendButton, "Save to favorites", "Save", INPUT_CONTENT, std::move(save),
                       {{"Input", default_name}});
}

void save_to_favorites(std::uint64_t tab_id) {
    if (auto shown = open_save_prompt(tab_id); !shown) report_tab_failure(tab_id, shown.error());
}

platform::Result<platform::ContentDialog> open_about_dialog(const platform::UIElement& anchor) {
    auto dialog = TRY(load_xaml<platform::ContentDialog>(about_markup()));
    const auto root = anchor ? anchor.XamlRoot() : platform::XamlRoot{};
    if (!root) return std::unexpected(platform::Failure{});
    dialog.SetXamlRoot(root);
    auto website = TRY(find_named<platform::ButtonBase>(dialog, "Website"));
    // The click handler has no caller to return a failure to, so it reports it here; the dialog
    // stays open.
    website.Click([](const platform::Object&, platform::RoutedEventArgs&) {
        if (auto opened = open_website(); !opened) report_failure("", opened.error());
    });
    TRY(dialog.ShowAsync());
    return dialog;
}

platform::Result<void> show_about_dialog(const platform::UIElement& anchor) {
    TRY(open_about_dialog(anchor));
    return {};
}

platform::Result<void> open_website() {
    auto opened = platform::open_web_address(WEBSITE_ADDRESS);
    if (opened) return {};
    return std::unexpected(platform::Failure{platform::E_FAIL_CODE,
                                             "Could not open " + std::string(WEBSITE_ADDRESS) + " (error " +
                                                 std::to_string(opened.error().code) + ")."});
}

} // namespace larkspan::ui
