/*
 * Moves a request between the controls of a tab and a HistoryEntry, in both directions.
 * capture_request reads the controls into a new entry with the current time, and load_request
 * writes an entry's fields back and refreshes the auth panel and tab header. A tab with `unbuilt`
 * set has no page yet, so both work on the entry stored there and leave the controls alone. A
 * field added to one direction needs its counterpart in the other, or it is lost on the way
 * through a tab.
 */
#include "ui/editor_io.hpp"

#include <algorithm>
#include <chrono>

#include "http/body_types.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"
#include "ui/main_window.hpp"
#include "ui/markup.hpp"
#include "ui/rows.hpp"
#include "ui/tabs.hpp"

namespace larkspan::ui {

using namespace platform;

namespace {

// A system clock set before 1970 would give a negative count; it is stored as 0.
std::int64_t now_seconds() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    return std::max<std::int64_t>(seconds, 0);
}

std::string trimmed(std::string_view text) {
    return std::string(trim_white_space(text));
}

// Index -1, which a list without a selection reports, gives the first label, and so does an index
// past the end.
std::string_view body_type_label_at(std::int32_t index) {
    if (index < 0) index = 0;
    if (index >= static_cast<std::int32_t>(BODY_TYPE_LABELS.size())) return BODY_TYPE_LABELS[0];
    return BODY_TYPE_LABELS[static_cast<std::size_t>(index)];
}

// Gives the index of the first match or -1. The key must have the type that `project` yields,
// which is why load_request wraps the method in a string_view.
template <class Table, class Key> std::int32_t position_in(const Table& table, const Key& key, auto project) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (project(table[i]) == key) return static_cast<std::int32_t>(i);
    return -1;
}

[[nodiscard]] Result<void> fill_list(RequestTab& tab, const StackPanel& list, ListKind kind,
                                     const std::vector<KeyValue>& rows) {
    list.Children().Clear();
    // An empty list still gets one blank row, so there is somewhere to type.
    if (rows.empty()) return add_row(tab.tab_id, list, kind);
    for (const KeyValue& row : rows)
        TRY(add_row(tab.tab_id, list, kind, &row));
    return {};
}

} // namespace

Result<HistoryEntry> capture_request(const RequestTab& tab) {
    if (tab.unbuilt) { // a restored tab not shown yet: its request is still the one it was saved with
        // Works on a copy: only the captured entry gets the new time, the stored one keeps its
        // own.
        HistoryEntry entry = tab.unbuilt->entry;
        entry.timestamp = now_seconds();
        return entry;
    }
    HistoryEntry entry;
    const std::int32_t body_index = tab.BodyTypeBox.SelectedIndex();
    entry.timestamp = now_seconds();
    entry.method = trimmed(tab.MethodBox.Text());
    entry.url = trimmed(tab.UrlBox.Text());
    entry.params = TRY(read_rows(tab.ParamsList));
    entry.headers = TRY(read_rows(tab.HeadersList));
    entry.cookies = TRY(read_rows(tab.CookiesList));
    entry.auth = read_auth(tab);
    entry.body_type = std::string(body_type_label_at(body_index));
    entry.body = tab.BodyBox.Text();
    return entry;
}

BodyKind body_kind_of(const HistoryEntry& entry) {
    return body_kind_of_label(entry.body_type);
}

Result<std::vector<KeyValue>> read_rows(const StackPanel& list) {
    std::vector<KeyValue> rows;
    auto children = list.Children();
    for (std::uint32_t i = 0; i < children.Size(); ++i) {
        const UIElement row = children.GetAt(i);
        auto enabled = TRY(find_named<ToggleButton>(row, "Enabled"));
        auto value = TRY(find_named<TextBox>(row, "Value"));
        auto key_element = TRY(find_named_object(row, "Key"));
        std::string key_text;
        // The key box is a plain TextBox in some rows and an AutoSuggestBox in others; another
        // type is a failure.
        if (auto text_key = key_element.as<TextBox>()) {
            key_text = text_key->Text();
        } else {
            key_text = TRY(key_element.as<AutoSuggestBox>()).Text();
        }
        // Only the key is trimmed, since spaces in a value may be meant. Rows switched off are
        // kept with their flag, while a row with an empty key and an empty value is dropped: key "
        // " with value "" disappears, key "" with value "x" stays.
        KeyValue kv{trimmed(key_text), value.Text(), enabled.IsChecked()};
        if (!kv.key.empty() || !kv.value.empty()) rows.push_back(std::move(kv));
    }
    return rows;
}

// Reads the fields of every auth kind, not just the selected one, so what was typed for another
// kind survives a save and reload.
Auth read_auth(const RequestTab& tab) {
    Auth auth;
    auth.kind = auth_kind_at(tab.AuthTypeBox.SelectedIndex());
    auth.username = tab.BasicUsernameBox.Text();
    auth.password = tab.BasicPasswordBox.Password();
    auth.token = tab.BearerTokenBox.Text();
    auth.key = tab.ApiKeyNameBox.Text();
    auth.value = tab.ApiKeyValueBox.Text();
    auth.in_query = tab.ApiKeyInQuery.IsChecked();
    return auth;
}

Result<void> load_request(RequestTab& tab, const HistoryEntry& entry) {
    if (tab.unbuilt) { // its page will load the request when it is built
        tab.unbuilt->entry = entry;
        return refresh_tab_header(tab);
    }
    // The comparison is exact, so a method in different case counts as not listed and goes in as
    // free text. The selection is cleared first, so that no listed method remains selected beside
    // it.
    const std::int32_t method =
        position_in(METHODS, std::string_view(entry.method), [](auto m) { return m; });
    if (method >= 0) {
        tab.MethodBox.SetSelectedIndex(method);
    } else {
        tab.MethodBox.SetSelectedIndex(-1);
        tab.MethodBox.SetText(entry.method);
    }
    tab.UrlBox.SetText(entry.url);
    TRY(fill_list(tab, tab.ParamsList, ListKind::Params, entry.params));
    TRY(fill_list(tab, tab.HeadersList, ListKind::Headers, entry.headers));
    TRY(fill_list(tab, tab.CookiesList, ListKind::Cookies, entry.cookies));
    tab.BodyTypeBox.SetSelectedIndex(body_type_position(entry.body_type));
    tab.BodyBox.SetText(entry.body);
    const std::int32_t auth_kind =
        position_in(AUTH_KINDS, entry.auth.kind, [](const AuthChoice& a) { return a.kind; });
    // An unknown kind gives -1, which the max turns into the first choice.
    tab.AuthTypeBox.SetSelectedIndex(std::max(auth_kind, 0));
    tab.BasicUsernameBox.SetText(entry.auth.username);
    tab.BasicPasswordBox.SetPassword(entry.auth.password);
    tab.BearerTokenBox.SetText(entry.auth.token);
    tab.ApiKeyNameBox.SetText(entry.auth.key);
    tab.ApiKeyValueBox.SetText(entry.auth.value);
    // The two buttons are set to opposite states explicitly; read_auth looks at the query one
    // alone.
    tab.ApiKeyInQuery.SetIsChecked(entry.auth.in_query);
    tab.ApiKeyInHeader.SetIsChecked(!entry.auth.in_query);
    TRY(show_auth_panel(tab));
    return refresh_tab_header(tab);
}

// The request in the selected tab is replaced; a new tab is created only when none is selected.
Result<void> open_in_editor(const HistoryEntry& entry) {
    auto target = selected_tab();
    if (!target) target = TRY(create_request_page());
    TRY(load_request(*target, entry));
    main_window_state().window.Activate();
    return {};
}

} // namespace larkspan::ui
