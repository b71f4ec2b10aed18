#include "ui/cookies_dialog.hpp"

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "http/cookie_jar.hpp"
#include "model/variables.hpp"
#include "platform/dispatcher_queue.hpp"
#include "platform/translation.hpp"
#include "platform/try.hpp"
#include "ui/cookie_view.hpp"
#include "ui/dialogs.hpp"
#include "ui/environments.hpp"
#include "ui/main_window.hpp"
#include "ui/markup.hpp"
#include "ui/report.hpp"
#include "ui/splice.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {

using namespace platform;

namespace {

// Values are masked until the user asks to see them: a jar holds login sessions, kept sealed on
// disk like the auth fields, and a dialog is easily seen over a shoulder or in a shared screen.
constexpr std::string_view DIALOG_TEMPLATE = R"xml(<ContentDialog @@
    Style="{StaticResource DefaultContentDialogStyle}"
    Title="@@"
    CloseButtonText="@@"
    DefaultButton="Close">
  <StackPanel Spacing="10" MinWidth="900">
    <TextBlock x:Name="JarName" Text="@@" TextWrapping="Wrap" FontWeight="SemiBold"/>
    <Grid ColumnSpacing="8" Padding="12,0">
      @@
      @@
    </Grid>
    <ListView x:Name="CookieList" Height="300" SelectionMode="Single" AutomationProperties.Name="@@"/>
    <TextBlock x:Name="NoCookies" Text="@@" Visibility="@@" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
    <StackPanel Orientation="Horizontal" Spacing="8">
      <Button x:Name="DeleteCookie" Content="@@" AutomationProperties.Name="@@" ToolTipService.ToolTip="@@"/>
      <Button x:Name="DeleteAllCookies" Content="@@" AutomationProperties.Name="@@"/>
      <CheckBox x:Name="ShowCookieValues" Content="@@" AutomationProperties.Name="@@"/>
    </StackPanel>
  </StackPanel>
</ContentDialog>)xml";

// Shared by the header and the rows, so the columns line up.
constexpr std::string_view COLUMNS = R"xml(<Grid.ColumnDefinitions>
        <ColumnDefinition Width="3*"/>
        <ColumnDefinition Width="2*"/>
        <ColumnDefinition Width="2*"/>
        <ColumnDefinition Width="3*"/>
        <ColumnDefinition Width="136"/>
        <ColumnDefinition Width="64"/>
        <ColumnDefinition Width="72"/>
      </Grid.ColumnDefinitions>)xml";

constexpr std::string_view HEADER_CELLS = R"xml(<TextBlock Grid.Column="0" Text="@@" FontSize="12" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock Grid.Column="1" Text="@@" FontSize="12" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock Grid.Column="2" Text="@@" FontSize="12" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock Grid.Column="3" Text="@@" FontSize="12" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock Grid.Column="4" Text="@@" FontSize="12" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock Grid.Column="5" Text="@@" FontSize="12" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock Grid.Column="6" Text="@@" FontSize="12" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>)xml";

constexpr std::string_view ROW_TEMPLATE = R"xml(<Grid @@ ColumnSpacing="8" Padding="0,6" ToolTipService.ToolTip="@@">
  @@
  <TextBlock Grid.Column="0" Text="@@" TextTrimming="CharacterEllipsis" VerticalAlignment="Center"/>
  <TextBlock Grid.Column="1" Text="@@" TextTrimming="CharacterEllipsis" VerticalAlignment="Center"/>
  <TextBlock Grid.Column="2" Text="@@" TextTrimming="CharacterEllipsis" VerticalAlignment="Center" FontFamily="@@"/>
  <TextBlock x:Name="CookieValue" Grid.Column="3" Text="@@" TextTrimming="CharacterEllipsis" VerticalAlignment="Center" FontFamily="@@"/>
  <TextBlock Grid.Column="4" Text="@@" VerticalAlignment="Center"/>
  <TextBlock Grid.Column="5" Text="@@" VerticalAlignment="Center"/>
  <TextBlock Grid.Column="6" Text="@@" VerticalAlignment="Center"/>
</Grid>)xml";

// What the open dialog shows; a confirmation closes it (one dialog per window) and opens it anew.
struct CookiesView {
    std::optional<std::string> environment;
    std::shared_ptr<CookieJar> jar;
    std::vector<StoredCookie> shown;
    bool reveal = false;
    std::int32_t selected = 0;
    ContentDialog dialog;
    ListView list;
};
using View = std::shared_ptr<CookiesView>;

std::string yes_no(bool yes) {
    return tr(yes ? "Yes" : "No");
}

std::string row_markup(const StoredCookie& c, bool reveal) {
    const std::string value = escape_attr(reveal ? c.value : mask_secret(c.value));
    const std::string tip = escape_attr(c.name + " (" + c.domain + c.path + ")");
    return splice(ROW_TEMPLATE, {XMLNS, tip, COLUMNS, escape_attr(c.domain), escape_attr(c.path),
                                 escape_attr(c.name), CODE_FONT, value, CODE_FONT,
                                 escape_attr(cookie_expiry_text(c.expires)), yes_no(c.secure),
                                 yes_no(c.http_only)});
}

std::string jar_name_text(const std::optional<std::string>& environment) {
    if (!environment) return tr_plain("Default jar, used when no environment is active");
    return tr_fill("Jar of the environment \"%1\"", {*environment});
}

[[nodiscard]] Result<void> fill_list(CookiesView& view) {
    view.shown = view.jar->cookies();
    auto items = view.list.Items();
    items.Clear();
    for (const StoredCookie& cookie : view.shown)
        items.Append(TRY(load_xaml<UIElement>(row_markup(cookie, view.reveal))));
    const auto count = static_cast<std::int32_t>(view.shown.size());
    view.list.SetSelectedIndex(count == 0 ? -1 : std::clamp(view.selected, 0, count - 1));
    TRY(find_named<TextBlock>(view.dialog, "NoCookies"))
        .SetVisibility(count == 0 ? Visibility::Visible : Visibility::Collapsed);
    TRY(find_named<Button>(view.dialog, "DeleteCookie")).SetIsEnabled(count > 0);
    TRY(find_named<Button>(view.dialog, "DeleteAllCookies")).SetIsEnabled(count > 0);
    return {};
}

[[nodiscard]] Result<ContentDialog> show_view(const UIElement& anchor, View view);

// Removes in memory and writes the file; a file that cannot take it puts the cookies back, so
// what is shown, what is sent and what is stored never part ways.
[[nodiscard]] Result<void> delete_and_store(const CookiesView& view, const std::vector<StoredCookie>& doomed) {
    for (const StoredCookie& cookie : doomed)
        (void)view.jar->remove(cookie); // one already gone (expired meanwhile) is deleted all the same
    if (auto stored = store_cookie_jar(view.environment); !stored) {
        view.jar->merge({}, doomed);
        return std::unexpected(Failure{E_FAIL_CODE, tr_fill("Cookies not deleted: %1", {stored.error()})});
    }
    return {};
}

// Closes the list, asks, and shows the list again whatever the answer.
// The title and button are the program's English texts, which the dialog translates; the message is
// translated already.
void confirm(const UIElement& anchor, const View& view, std::string title, std::string message,
             std::string button, std::vector<StoredCookie> doomed) {
    view->selected = view->list.SelectedIndex();
    const ContentDialog open = view->dialog;
    view->dialog = ContentDialog{}; // its Closed handler lets go of the view only when no question follows
    open.Hide();
    auto asked = open_confirmation_dialog(anchor, title, message, button,
                                          [view, doomed = std::move(doomed)] { return delete_and_store(*view, doomed); });
    if (!asked) {
        report_failure("cookies: ", asked.error());
        return;
    }
    // Shown again from the queue, after the question has gone: a question closed because its
    // window is closing must not open the list over a window that is going away.
    asked->Closed([anchor, view](const ContentDialog&, ContentDialogClosedEventArgs&) {
        (void)DispatcherQueue::GetForCurrentThread().TryEnqueue([anchor, view] {
            if (!main_window_exists() || !main_window_state().window.IsVisible() || !anchor.XamlRoot()) return;
            if (auto shown = show_view(anchor, view); !shown) report_failure("cookies: ", shown.error());
        });
    });
}

void delete_selected(const UIElement& anchor, const View& view) {
    const std::int32_t index = view->list.SelectedIndex();
    if (index < 0 || index >= static_cast<std::int32_t>(view->shown.size())) return;
    const StoredCookie cookie = view->shown[static_cast<std::size_t>(index)];
    confirm(anchor, view, "Delete cookie",
            tr_fill("Delete the cookie \"%1\" (%2)?", {cookie.name, cookie.domain + cookie.path}), "Delete",
            {cookie});
}

void delete_all(const UIElement& anchor, const View& view) {
    if (view->shown.empty()) return;
    confirm(anchor, view, "Delete all cookies",
            tr_fill("Delete every cookie of this jar? (%1)", {std::to_string(view->shown.size())}),
            "Delete all", view->shown);
}

[[nodiscard]] Result<ContentDialog> build_and_show(const UIElement& anchor, const View& view);

// The dialog and the view hold each other until it closes; one never shown must let go at once.
Result<ContentDialog> show_view(const UIElement& anchor, View view) {
    auto shown = build_and_show(anchor, view);
    if (!shown) {
        view->dialog = ContentDialog{};
        view->list = ListView{};
    }
    return shown;
}

Result<ContentDialog> build_and_show(const UIElement& anchor, const View& view) {
    const std::string header = splice(HEADER_CELLS, {tr("Domain"), tr("Path"), tr("Name"), tr("Value"),
                                                     tr("Expires"), tr("Secure"), tr("HttpOnly")});
    const std::string markup = splice(
        DIALOG_TEMPLATE,
        {XMLNS, tr("Cookies"), tr("Close"), escape_attr(jar_name_text(view->environment)), COLUMNS, header,
         tr("Cookies"), tr("No cookies in this jar."), "Collapsed", tr("Delete"), tr("Delete selected cookie"),
         tr("Delete the selected cookie (Delete)"), tr("Delete all"), tr("Delete all cookies"), tr("Show values"),
         tr("Show cookie values")});
    auto dialog = TRY(load_xaml<ContentDialog>(markup));
    const auto root = anchor ? anchor.XamlRoot() : XamlRoot{};
    if (!root) return std::unexpected(Failure{});
    dialog.SetXamlRoot(root);
    view->dialog = dialog;
    view->list = TRY(find_named<ListView>(dialog, "CookieList"));
    auto reveal = TRY(find_named<CheckBox>(dialog, "ShowCookieValues"));
    reveal.SetIsChecked(view->reveal);
    TRY(fill_list(*view));

    // Handlers hold the view weakly: the dialog's elements hold the handlers.
    const std::weak_ptr<CookiesView> weak = view;
    TRY(find_named<Button>(dialog, "DeleteCookie")).Click([anchor, weak](const Object&, RoutedEventArgs&) {
        if (auto v = weak.lock()) delete_selected(anchor, v);
    });
    TRY(find_named<Button>(dialog, "DeleteAllCookies")).Click([anchor, weak](const Object&, RoutedEventArgs&) {
        if (auto v = weak.lock()) delete_all(anchor, v);
    });
    view->list.KeyDown([anchor, weak](const Object&, KeyRoutedEventArgs& args) {
        if (args.Key() != VirtualKey::Delete) return;
        args.SetHandled(true);
        if (auto v = weak.lock()) delete_selected(anchor, v);
    });
    reveal.Click([weak](const Object& sender, RoutedEventArgs&) {
        auto v = weak.lock();
        auto box = sender.as<CheckBox>();
        if (!v || !box) return;
        v->reveal = box->IsChecked();
        v->selected = v->list.SelectedIndex();
        if (auto filled = fill_list(*v); !filled) report_failure("cookies: ", filled.error());
    });
    dialog.Opened([weak](const ContentDialog&, ContentDialogOpenedEventArgs&) {
        if (auto v = weak.lock(); v && !v->shown.empty())
            (void)v->list.Focus(FocusState::Programmatic); // the Close button has it otherwise
    });
    // The dialog holds the view until it closes for good; a confirmation takes it over meanwhile.
    dialog.Closed([view](const ContentDialog& sender, ContentDialogClosedEventArgs&) {
        if (same_object(view->dialog, sender)) {
            view->dialog = ContentDialog{};
            view->list = ListView{};
        }
    });
    TRY(dialog.ShowAsync());
    return dialog;
}

} // namespace

std::string cookie_expiry_text(std::int64_t expires) {
    if (expires == 0) return tr_plain("Session");
    const std::time_t when = static_cast<std::time_t>(expires);
    std::tm local{};
    if (!::localtime_r(&when, &local)) return std::to_string(expires);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return length ? std::string(text, length) : std::to_string(expires);
}

Result<ContentDialog> open_cookies_dialog(const UIElement& anchor) {
    auto view = std::make_shared<CookiesView>();
    view->environment = known_environments().active;
    view->jar = cookie_jar_for(view->environment);
    return show_view(anchor, std::move(view));
}

} // namespace larkspan::ui
