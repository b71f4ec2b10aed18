#include "ui/request_page.hpp"

#include "http/body_types.hpp"
#include "http/curl_warm_up.hpp"

#include <span>

#include "platform/try.hpp"
#include "ui/curl_io.hpp"
#include "ui/dialogs.hpp"
#include "ui/environments.hpp"
#include "ui/history_hooks.hpp"
#include "ui/keyboard.hpp"
#include "ui/main_window.hpp"
#include "ui/markup.hpp"
#include "ui/report.hpp"
#include "ui/response_view.hpp"
#include "ui/rows.hpp"
#include "ui/send_flow.hpp"
#include "ui/splice.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {

using namespace platform;

namespace {

// One key/value page of the request card.
struct KeyValuePage {
    std::string_view page;
    std::string_view visibility;
    std::string_view key_column;
    std::string_view list;
    std::string_view add_button;
    std::string_view add_label;
};

constexpr KeyValuePage KEY_VALUE_PAGES[] = {
    {"ParamsPage", "Visible", "Key", "ParamsList", "AddParam", "Add parameter"},
    {"HeadersPage", "Collapsed", "Header", "HeadersList", "AddHeader", "Add header"},
    {"CookiesPage", "Collapsed", "Name", "CookiesList", "AddCookie", "Add cookie"},
};

constexpr std::string_view KEY_VALUE_PAGE_TEMPLATE = R"xml(
      <Grid x:Name="@@" Grid.Row="1" Padding="16,8,16,12" RowSpacing="6" Visibility="@@">
        <Grid.RowDefinitions>
          <RowDefinition Height="Auto"/>
          <RowDefinition Height="*"/>
          <RowDefinition Height="Auto"/>
        </Grid.RowDefinitions>
        <Grid ColumnSpacing="8" Padding="0,0,0,2">
          <Grid.ColumnDefinitions>
            <ColumnDefinition Width="32"/>
            <ColumnDefinition Width="*"/>
            <ColumnDefinition Width="2*"/>
            <ColumnDefinition Width="36"/>
          </Grid.ColumnDefinitions>
          <TextBlock Grid.Column="1" Text="@@" Style="{StaticResource ColumnLabel}"/>
          <TextBlock Grid.Column="2" Text="{tr:Value}" Style="{StaticResource ColumnLabel}"/>
        </Grid>
        <ScrollViewer Grid.Row="1" VerticalScrollBarVisibility="Auto">
          <StackPanel x:Name="@@" Spacing="6"/>
        </ScrollViewer>
        <Button x:Name="@@" Grid.Row="2" Background="Transparent" BorderThickness="0">
          <StackPanel Orientation="Horizontal" Spacing="8">
            <FontIcon Glyph="&#xE710;" FontSize="12"/>
            <TextBlock Text="@@"/>
          </StackPanel>
        </Button>
      </Grid>)xml";

constexpr std::string_view PAGE_TEMPLATE =
    R"xml(<Grid @@ Padding="16" RowSpacing="12" VerticalAlignment="Stretch">
  <Grid.Resources>
    <Style x:Key="Card" TargetType="Border">
      <Setter Property="Background" Value="{ThemeResource CardBackgroundFillColorDefaultBrush}"/>
      <Setter Property="BorderBrush" Value="{ThemeResource CardStrokeColorDefaultBrush}"/>
      <Setter Property="BorderThickness" Value="1"/>
      <Setter Property="CornerRadius" Value="8"/>
    </Style>
    <Style x:Key="ColumnLabel" TargetType="TextBlock">
      <Setter Property="Foreground" Value="{ThemeResource TextFillColorSecondaryBrush}"/>
      <Setter Property="FontSize" Value="12"/>
    </Style>
  </Grid.Resources>
  <Grid.RowDefinitions>
    <RowDefinition Height="Auto"/>
    <RowDefinition Height="*" MinHeight="200"/>
    <RowDefinition Height="1.3*" MinHeight="200"/>
  </Grid.RowDefinitions>
  <Grid ColumnSpacing="8">
    <Grid.ColumnDefinitions>
      <ColumnDefinition Width="130"/>
      <ColumnDefinition Width="*"/>
      <ColumnDefinition Width="Auto"/>
      <ColumnDefinition Width="Auto"/>
      <ColumnDefinition Width="Auto"/>
    </Grid.ColumnDefinitions>
    <ComboBox x:Name="MethodBox" SelectedIndex="0" HorizontalAlignment="Stretch" IsEditable="True" FontFamily="@@" FontWeight="SemiBold" AutomationProperties.Name="{tr:HTTP method}" ToolTipService.ToolTip="{tr:HTTP method: pick one or type a custom method}">@@</ComboBox>
    <TextBox x:Name="UrlBox" Grid.Column="1" FontFamily="@@" Height="36" Padding="10,8,6,5" AutomationProperties.Name="{tr:Request URL}" IsSpellCheckEnabled="False" PlaceholderText="{tr:Enter request URL, e.g. https://api.example.com/get}"/>
    <Button x:Name="SendButton" Grid.Column="2" Width="48" Height="36" Padding="0" AutomationProperties.Name="{tr:Send}" ToolTipService.ToolTip="{tr:Send request (Enter)}" Style="{StaticResource AccentButtonStyle}">
      <FontIcon Glyph="&#xE724;" FontSize="16"/>
    </Button>
    <Button x:Name="CancelButton" Grid.Column="2" Width="48" Height="36" Padding="0" Visibility="Collapsed" AutomationProperties.Name="{tr:Cancel}" ToolTipService.ToolTip="{tr:Cancel request (Esc)}">
      <FontIcon Glyph="&#xE711;" FontSize="16"/>
    </Button>
    <Button x:Name="FavoriteButton" Grid.Column="3" Width="48" Height="36" Padding="0" AutomationProperties.Name="{tr:Save to favorites}" ToolTipService.ToolTip="{tr:Save this request to favorites}">
      <FontIcon Glyph="&#xE734;" FontSize="16"/>
    </Button>
    <Button x:Name="HistoryButton" Grid.Column="4" Width="48" Height="36" Padding="0" AutomationProperties.Name="{tr:History}" ToolTipService.ToolTip="{tr:Show previously sent requests and favorites}">
      <FontIcon Glyph="&#xE81C;" FontSize="16"/>
    </Button>
  </Grid>
  <Border Grid.Row="1" Style="{StaticResource Card}">
    <Grid>
      <Grid.RowDefinitions>
        <RowDefinition Height="Auto"/>
        <RowDefinition Height="*"/>
      </Grid.RowDefinitions>
      <SelectorBar x:Name="RequestTabs" Margin="4,0">
        <SelectorBarItem Text="{tr:Params}" IsSelected="True"/>
        <SelectorBarItem Text="{tr:Headers}"/>
        <SelectorBarItem Text="{tr:Body}"/>
        <SelectorBarItem Text="{tr:Cookies}"/>
        <SelectorBarItem Text="{tr:Auth}"/>
      </SelectorBar>@@
      <ScrollViewer x:Name="AuthPage" Grid.Row="1" Visibility="Collapsed" VerticalScrollBarVisibility="Auto">
        <StackPanel Padding="16,8,16,16" Spacing="16" MaxWidth="720" HorizontalAlignment="Left">
          <StackPanel Orientation="Horizontal" Spacing="12">
            <TextBlock Text="{tr:Type}" VerticalAlignment="Center" Style="{StaticResource ColumnLabel}"/>
            <ComboBox x:Name="AuthTypeBox" SelectedIndex="0" MinWidth="200" AutomationProperties.Name="{tr:Authorization type}">@@</ComboBox>
          </StackPanel>
          <TextBlock x:Name="AuthNone" TextWrapping="Wrap" Foreground="{ThemeResource TextFillColorSecondaryBrush}" Text="{tr:This request does not use any authorization.}"/>
          <StackPanel x:Name="BasicPanel" Spacing="12" Visibility="Collapsed">
            <TextBox x:Name="BasicUsernameBox" Header="{tr:Username}" FontFamily="@@" MinWidth="480" IsSpellCheckEnabled="False" AutomationProperties.Name="{tr:Username}"/>
            <StackPanel Spacing="6">
              <PasswordBox x:Name="BasicPasswordBox" Header="{tr:Password}" MinWidth="480" PasswordRevealMode="Peek" AutomationProperties.Name="{tr:Password}"/>
              <TextBlock Style="{StaticResource ColumnLabel}" TextWrapping="Wrap" Text="{tr:Sent as the header  Authorization: Basic <base64 of username:password>}"/>
            </StackPanel>
          </StackPanel>
          <StackPanel x:Name="BearerPanel" Spacing="6" Visibility="Collapsed">
            <TextBox x:Name="BearerTokenBox" Header="{tr:Token}" FontFamily="@@" MinWidth="480" IsSpellCheckEnabled="False" AutomationProperties.Name="{tr:Bearer token}"/>
            <TextBlock Style="{StaticResource ColumnLabel}" TextWrapping="Wrap" Text="{tr:Sent as the header  Authorization: Bearer <token>}"/>
          </StackPanel>
          <StackPanel x:Name="ApiKeyPanel" Spacing="12" Visibility="Collapsed">
            <TextBox x:Name="ApiKeyNameBox" Header="{tr:Key}" FontFamily="@@" MinWidth="480" IsSpellCheckEnabled="False" PlaceholderText="{tr:e.g. X-API-Key}" AutomationProperties.Name="{tr:API key name}"/>
            <TextBox x:Name="ApiKeyValueBox" Header="{tr:Value}" FontFamily="@@" MinWidth="480" IsSpellCheckEnabled="False" AutomationProperties.Name="{tr:API key value}"/>
            <StackPanel Spacing="4">
              <TextBlock Text="{tr:Add to}" Style="{StaticResource ColumnLabel}"/>
              <StackPanel Orientation="Horizontal" Spacing="24">
                <RadioButton x:Name="ApiKeyInHeader" Content="{tr:Header}" IsChecked="True"/>
                <RadioButton x:Name="ApiKeyInQuery" Content="{tr:Query params}"/>
              </StackPanel>
            </StackPanel>
          </StackPanel>
        </StackPanel>
      </ScrollViewer>
      <Grid x:Name="BodyPage" Grid.Row="1" Padding="16,8,16,16" RowSpacing="8" Visibility="Collapsed">
        <Grid.RowDefinitions>
          <RowDefinition Height="Auto"/>
          <RowDefinition Height="*"/>
        </Grid.RowDefinitions>
        <StackPanel Orientation="Horizontal" Spacing="12">
          <TextBlock Text="{tr:Content type}" VerticalAlignment="Center" Style="{StaticResource ColumnLabel}"/>
          <ComboBox x:Name="BodyTypeBox" SelectedIndex="1" MinWidth="200">@@</ComboBox>
        </StackPanel>
        <TextBox x:Name="BodyBox" Grid.Row="1" AcceptsReturn="True" TextWrapping="NoWrap" FontFamily="@@" IsSpellCheckEnabled="False" ScrollViewer.HorizontalScrollBarVisibility="Auto" ScrollViewer.VerticalScrollBarVisibility="Auto" PlaceholderText='{}{ "name": "value" }'/>
      </Grid>
    </Grid>
  </Border>
  <Border Grid.Row="2" Style="{StaticResource Card}">
    <Grid>
      <Grid.RowDefinitions>
        <RowDefinition Height="Auto"/>
        <RowDefinition Height="*"/>
      </Grid.RowDefinitions>
      <Grid Padding="4,0,16,0" ColumnSpacing="12">
        <Grid.ColumnDefinitions>
          <ColumnDefinition Width="*"/>
          <ColumnDefinition Width="Auto"/>
          <ColumnDefinition Width="Auto"/>
        </Grid.ColumnDefinitions>
        <SelectorBar x:Name="ResponseTabs">
          <SelectorBarItem Text="{tr:Body}" IsSelected="True"/>
          <SelectorBarItem Text="{tr:Headers}"/>
        </SelectorBar>
        <ProgressRing x:Name="Busy" Grid.Column="1" Width="20" Height="20" IsActive="False" Visibility="Collapsed"/>
        <StackPanel x:Name="StatusHost" Grid.Column="2" Orientation="Horizontal" Spacing="12" VerticalAlignment="Center"/>
      </Grid>
      <Grid Grid.Row="1" Padding="16,4,16,16">
        <TextBlock x:Name="ResponsePlaceholder" HorizontalAlignment="Center" VerticalAlignment="Center" TextAlignment="Center" Foreground="{ThemeResource TextFillColorSecondaryBrush}" Text="{tr:Enter a URL and click Send to see the response here.}"/>
        <TextBox x:Name="ResponseBody" AutomationProperties.Name="{tr:Response body}" IsReadOnly="True" AcceptsReturn="True" TextWrapping="NoWrap" FontFamily="@@" Visibility="Collapsed" PlaceholderText="{tr:(empty response body)}" IsSpellCheckEnabled="False" ScrollViewer.HorizontalScrollBarVisibility="Auto" ScrollViewer.VerticalScrollBarVisibility="Auto"/>
        <TextBox x:Name="ResponseHeaders" AutomationProperties.Name="{tr:Response headers}" IsReadOnly="True" AcceptsReturn="True" TextWrapping="NoWrap" FontFamily="@@" Visibility="Collapsed" IsSpellCheckEnabled="False" ScrollViewer.HorizontalScrollBarVisibility="Auto" ScrollViewer.VerticalScrollBarVisibility="Auto"/>
      </Grid>
    </Grid>
  </Border>
</Grid>)xml";

std::string method_items() {
    std::string items;
    for (auto method : METHODS)
        items.append("<x:String>").append(method).append("</x:String>");
    return items;
}

std::string combo_items(std::span<const std::string_view> labels) {
    std::string items;
    for (std::string_view label : labels)
        items.append("<ComboBoxItem Content=\"").append(tr(label)).append("\"/>");
    return items;
}

std::string key_value_pages() {
    const std::string page_template = with_texts(KEY_VALUE_PAGE_TEMPLATE);
    std::string pages;
    for (const auto& page : KEY_VALUE_PAGES)
        pages += splice(page_template, {page.page, page.visibility, tr(page.key_column), page.list,
                                        page.add_button, tr(page.add_label)});
    return pages;
}

// Runs `action` on the open tab with this id; a closed tab makes it do nothing.
template <class Action> void with_tab(std::uint64_t tab_id, Action&& action) {
    auto tab = find_tab(tab_id);
    if (!tab) return;
    Result<void> outcome = action(*tab);
    if (!outcome) report_tab_failure(tab_id, outcome.error());
}

// Shows the request page at the place of the bar's selected item (the items' texts are translated).
[[nodiscard]] Result<void> show_request_page(const RequestTab& tab, const SelectorBar& bar) {
    auto item = bar.SelectedItem();
    if (!item) return {};
    std::uint32_t selected = 0;
    if (!bar.Items().IndexOf(item, selected)) return {};
    const UIElement pages[] = {tab.ParamsPage, tab.HeadersPage, tab.BodyPage, tab.CookiesPage, tab.AuthPage};
    for (std::uint32_t i = 0; i < std::size(pages); ++i)
        pages[i].SetVisibility(i == selected ? Visibility::Visible : Visibility::Collapsed);
    if (selected < std::size(pages)) focus_section(bar, pages[selected]);
    return {};
}

template <class T> Result<void> look_up(const Object& root, std::string_view name, T& field) {
    field = TRY(find_named<T>(root, name));
    return {};
}

[[nodiscard]] Result<void> look_up_page_elements(const Grid& root, RequestTab& tab) {
    TRY(look_up(root, "MethodBox", tab.MethodBox));
    TRY(look_up(root, "UrlBox", tab.UrlBox));
    TRY(look_up(root, "SendButton", tab.SendButton));
    TRY(look_up(root, "CancelButton", tab.CancelButton));
    TRY(look_up(root, "ParamsPage", tab.ParamsPage));
    TRY(look_up(root, "HeadersPage", tab.HeadersPage));
    TRY(look_up(root, "BodyPage", tab.BodyPage));
    TRY(look_up(root, "CookiesPage", tab.CookiesPage));
    TRY(look_up(root, "AuthPage", tab.AuthPage));
    TRY(look_up(root, "ParamsList", tab.ParamsList));
    TRY(look_up(root, "HeadersList", tab.HeadersList));
    TRY(look_up(root, "CookiesList", tab.CookiesList));
    TRY(look_up(root, "BodyTypeBox", tab.BodyTypeBox));
    TRY(look_up(root, "BodyBox", tab.BodyBox));
    TRY(look_up(root, "AuthTypeBox", tab.AuthTypeBox));
    TRY(look_up(root, "AuthNone", tab.AuthNone));
    TRY(look_up(root, "BasicPanel", tab.BasicPanel));
    TRY(look_up(root, "BearerPanel", tab.BearerPanel));
    TRY(look_up(root, "ApiKeyPanel", tab.ApiKeyPanel));
    TRY(look_up(root, "BasicUsernameBox", tab.BasicUsernameBox));
    TRY(look_up(root, "BasicPasswordBox", tab.BasicPasswordBox));
    TRY(look_up(root, "BearerTokenBox", tab.BearerTokenBox));
    TRY(look_up(root, "ApiKeyNameBox", tab.ApiKeyNameBox));
    TRY(look_up(root, "ApiKeyValueBox", tab.ApiKeyValueBox));
    TRY(look_up(root, "ApiKeyInHeader", tab.ApiKeyInHeader));
    TRY(look_up(root, "ApiKeyInQuery", tab.ApiKeyInQuery));
    TRY(look_up(root, "Busy", tab.Busy));
    TRY(look_up(root, "StatusHost", tab.StatusHost));
    TRY(look_up(root, "ResponsePlaceholder", tab.ResponsePlaceholder));
    TRY(look_up(root, "ResponseBody", tab.ResponseBody));
    TRY(look_up(root, "ResponseHeaders", tab.ResponseHeaders));
    return {};
}

[[nodiscard]] Result<void> attach_add_button(const Grid& root, std::string_view name, std::uint64_t tab_id,
                                             ListKind kind) {
    auto button = TRY(find_named<Button>(root, name));
    button.Click([tab_id, kind](const Object&, RoutedEventArgs&) {
        with_tab(tab_id, [kind](RequestTab& tab) {
            const StackPanel& list = kind == ListKind::Params    ? tab.ParamsList
                                     : kind == ListKind::Headers ? tab.HeadersList
                                                                 : tab.CookiesList;
            return add_row(tab.tab_id, list, kind);
        });
    });
    return {};
}

[[nodiscard]] Result<void> attach_handlers(const Grid& root, RequestTab& tab) {
    const std::uint64_t id = tab.tab_id;
    auto request_tabs = TRY(find_named<SelectorBar>(root, "RequestTabs"));
    request_tabs.SelectionChanged([id](const SelectorBar& bar, SelectorBarSelectionChangedEventArgs&) {
        with_tab(id, [&bar](RequestTab& found) { return show_request_page(found, bar); });
    });
    tab.AuthTypeBox.SelectionChanged([id](const Object&, SelectionChangedEventArgs&) {
        with_tab(id, [](RequestTab& found) { return show_auth_panel(found); });
    });
    auto response_tabs = TRY(find_named<SelectorBar>(root, "ResponseTabs"));
    response_tabs.SelectionChanged([id](const SelectorBar& bar, SelectorBarSelectionChangedEventArgs&) {
        on_response_tabs_selection_changed(id, bar);
    });

    TRY(add_row(id, tab.ParamsList, ListKind::Params));
    TRY(add_row(id, tab.HeadersList, ListKind::Headers));
    TRY(add_row(id, tab.CookiesList, ListKind::Cookies));
    TRY(attach_add_button(root, "AddParam", id, ListKind::Params));
    TRY(attach_add_button(root, "AddHeader", id, ListKind::Headers));
    TRY(attach_add_button(root, "AddCookie", id, ListKind::Cookies));

    auto favorite = TRY(find_named<Button>(root, "FavoriteButton"));
    favorite.Click([id](const Object&, RoutedEventArgs&) { save_to_favorites(id); });
    auto history = TRY(find_named<Button>(root, "HistoryButton"));
    history.Click([](const Object&, RoutedEventArgs&) {
        if (auto opened = open_history(); !opened) report_failure("failed to open history: ", opened.error());
    });

    tab.BodyTypeBox.SelectionChanged([id](const Object&, SelectionChangedEventArgs&) {
        with_tab(id, [](RequestTab& found) -> Result<void> {
            found.BodyBox.SetIsEnabled(found.BodyTypeBox.SelectedIndex() > 0);
            return {};
        });
    });
    tab.UrlBox.TextChanged([id](const Object&, TextChangedEventArgs&) {
        with_tab(id, [](RequestTab& found) {
            // A change in the focused box is the user's (typed, pasted, or a request they loaded
            // into it) and a send is likely to follow. Restored pages fill their boxes before
            // they are shown, so a window nobody uses never maps the HTTP client.
            if (found.UrlBox.FocusState() != FocusState::Unfocused) load_curl_library_soon();
            on_url_text_for_curl(found);
            refresh_url_tooltip(found);
            return refresh_tab_header(found);
        });
    });
    tab.MethodBox.SelectionChanged([id](const Object&, SelectionChangedEventArgs&) {
        with_tab(id, [](RequestTab& found) { return refresh_tab_header(found); });
    });
    tab.SendButton.Click([id](const Object&, RoutedEventArgs&) { start_send(id); });
    tab.UrlBox.KeyDown([id](const Object&, KeyRoutedEventArgs& args) { on_url_key_down(id, args); });
    attach_url_hover(tab);
    tab.CancelButton.Click([id](const Object&, RoutedEventArgs&) { cancel_send(id); });
    root.KeyDown([id](const Object&, KeyRoutedEventArgs& args) { on_page_key_down(id, args); });
    return {};
}

} // namespace

AuthKind auth_kind_at(std::int32_t index) {
    if (index < 0) index = 0;
    if (index >= static_cast<std::int32_t>(AUTH_KINDS.size())) return AuthKind::None;
    return AUTH_KINDS[static_cast<std::size_t>(index)].kind;
}

std::string request_page_markup() {
    std::string_view auth_labels[AUTH_KINDS.size()];
    for (std::size_t i = 0; i < AUTH_KINDS.size(); ++i)
        auth_labels[i] = AUTH_KINDS[i].label;
    const std::string methods = method_items();
    const std::string pages = key_value_pages();
    const std::string auth_items = combo_items(auth_labels);
    const std::string body_items = combo_items(BODY_TYPE_LABELS);
    return splice(with_texts(PAGE_TEMPLATE),
                  {XMLNS, CODE_FONT, methods, CODE_FONT, pages, auth_items, CODE_FONT, CODE_FONT, CODE_FONT,
                   CODE_FONT, body_items, CODE_FONT, CODE_FONT, CODE_FONT});
}

Result<Grid> build_request_page(RequestTab& tab) {
    auto root = TRY(load_xaml<Grid>(request_page_markup()));
    TRY(look_up_page_elements(root, tab));
    tab.response_shows_body = true;
    TRY(attach_handlers(root, tab));
    TRY(attach_response_card(root, tab));
    TRY(attach_page_keys(tab));
    return root;
}

Result<std::shared_ptr<RequestTab>> create_request_page(const RequestTab* source) {
    auto tab = TRY(create_tab());
    tab->tab_item.SetContent(TRY(build_request_page(*tab)));
    TRY(refresh_tab_header(*tab));
    insert_tab(tab, source);
    (void)tab->UrlBox.Focus(FocusState::Programmatic); // a page never focused starts at its URL
    return tab;
}

Result<void> show_auth_panel(const RequestTab& tab) {
    const AuthKind kind = auth_kind_at(tab.AuthTypeBox.SelectedIndex());
    const std::pair<UIElement, AuthKind> panels[] = {
        {tab.AuthNone, AuthKind::None},
        {tab.BasicPanel, AuthKind::Basic},
        {tab.BearerPanel, AuthKind::Bearer},
        {tab.ApiKeyPanel, AuthKind::ApiKey},
    };
    for (auto [panel, panel_kind] : panels)
        panel.SetVisibility(panel_kind == kind ? Visibility::Visible : Visibility::Collapsed);
    return {};
}

} // namespace larkspan::ui
