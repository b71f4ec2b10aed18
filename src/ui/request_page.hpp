#pragma once
// The request page inside a tab: its record of named elements, the fixed editor tables and
// the creation of a page (which also builds the tab around it).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/request.hpp"
#include "model/records.hpp"
#include "platform/failure.hpp"
#include "platform/xaml.hpp"

namespace larkspan::ui {

struct ResponseCard; // the card's reading tools (response_view.hpp)

// What a restored tab holds until its page is built (when first shown, or in the idle time after
// the window's first paint): its request as saved and its selected section.
struct UnbuiltPage {
    HistoryEntry entry;
    std::uint64_t section = 0;
};

// One open request tab. Field names follow the element names of the page template.
struct RequestTab {
    platform::TabViewItem tab_item;
    platform::TextBlock HeaderMethod;
    platform::TextBlock HeaderTitle;
    platform::ComboBox MethodBox;
    platform::TextBox UrlBox;
    platform::Button SendButton;
    platform::Button CancelButton; // in the Send button's place while a send is in flight
    platform::UIElement ParamsPage;
    platform::UIElement HeadersPage;
    platform::UIElement BodyPage;
    platform::UIElement CookiesPage;
    platform::UIElement AuthPage;
    platform::StackPanel ParamsList;
    platform::StackPanel HeadersList;
    platform::StackPanel CookiesList;
    platform::ComboBox BodyTypeBox;
    platform::TextBox BodyBox;
    platform::ComboBox AuthTypeBox;
    platform::UIElement AuthNone;
    platform::UIElement BasicPanel;
    platform::UIElement BearerPanel;
    platform::UIElement ApiKeyPanel;
    platform::TextBox BasicUsernameBox;
    platform::PasswordBox BasicPasswordBox;
    platform::TextBox BearerTokenBox;
    platform::TextBox ApiKeyNameBox;
    platform::TextBox ApiKeyValueBox;
    platform::RadioButton ApiKeyInHeader;
    platform::RadioButton ApiKeyInQuery;
    platform::ProgressRing Busy;
    platform::StackPanel StatusHost;
    platform::TextBlock ResponsePlaceholder;
    platform::TextBox ResponseBody;
    platform::TextBox ResponseHeaders;
    std::shared_ptr<ResponseCard> card;
    std::uint64_t tab_id = 0;
    bool response_shows_body = true;
    std::string title; // the name the user gave the tab; empty: named after its URL
    // Set while the page is not built: the page's element handles above are empty meanwhile.
    std::optional<UnbuiltPage> unbuilt;
};

inline constexpr std::array<std::string_view, 7> METHODS{"GET",    "POST", "PUT",    "PATCH",
                                                         "DELETE", "HEAD", "OPTIONS"};


struct AuthChoice {
    AuthKind kind;
    std::string_view label;
};

inline constexpr std::array<AuthChoice, 4> AUTH_KINDS{{
    {AuthKind::None, "No auth"},
    {AuthKind::Basic, "Basic Auth"},
    {AuthKind::Bearer, "Bearer Token"},
    {AuthKind::ApiKey, "API Key"},
}};

// The kind at a selected index of the authorization box: below 0 counts as 0, above 3 is None.
[[nodiscard]] AuthKind auth_kind_at(std::int32_t index);

// The page template with every splice done (no user data goes into it).
[[nodiscard]] std::string request_page_markup();

// Builds a page and the tab around it; the new tab is open and selected. `source` only decides
// where the tab item goes (right after it).
[[nodiscard]] platform::Result<std::shared_ptr<RequestTab>>
create_request_page(const RequestTab* source = nullptr);
// Builds the page's elements into the tab's handles and wires them; returns the page's root for
// the caller to make the tab item's content.
[[nodiscard]] platform::Result<platform::Grid> build_request_page(RequestTab& tab);

// Shows the panel of the selected authorization kind and collapses the others.
[[nodiscard]] platform::Result<void> show_auth_panel(const RequestTab& tab);

} // namespace larkspan::ui
