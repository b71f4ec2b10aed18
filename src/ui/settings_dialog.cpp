/*
 * Shows the request settings as text and controls, and turns them back into a settings value when
 * Save is pressed. The values in force at opening fill the controls and also serve as the base
 * that the fields are read against. Reading goes field by field and stops at the first fault,
 * before anything is stored. Only a complete value is written to disk, and only after that write
 * succeeds does it come into force. The helpers between are pairs of formatters and parsers, so an
 * untouched field reads back as what it showed.
 */
#include "ui/settings_dialog.hpp"

#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "http/transport.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"
#include "ui/dialogs.hpp"
#include "ui/markup.hpp"
#include "ui/request_settings.hpp"

namespace larkspan::ui {

using namespace platform;

namespace {

// One day. The tooltip of TimeoutBox spells out the same range, so the two change together.
constexpr std::uint64_t MAX_TIMEOUT_SECONDS = 86'400;
constexpr std::uint64_t MAX_REDIRECT_LIMIT = 100;

// The x:Name values are looked up as strings by the code below, so a renamed control compiles and
// then fails when the dialog is filled or read. The order of the ComboBox items matters too: index
// 0 is HTTP/1.1 and index 1 is HTTP/2.
constexpr std::string_view SETTINGS_CONTENT = R"xml(<StackPanel Spacing="8" MinWidth="520">
  <TextBox x:Name="TimeoutBox" Header="Timeout (seconds)" IsSpellCheckEnabled="False" AutomationProperties.Name="Timeout in seconds" ToolTipService.ToolTip="The whole exchange, redirects included, from 1 to 86400 seconds"/>
  <CheckBox x:Name="FollowRedirectsBox" Content="Follow redirects" AutomationProperties.Name="Follow redirects"/>
  <TextBox x:Name="MaxRedirectsBox" Header="Maximum redirects" IsSpellCheckEnabled="False" AutomationProperties.Name="Maximum redirects"/>
  <TextBlock Text="HTTP version" Margin="0,0,0,-4"/>
  <ComboBox x:Name="HttpVersionBox" MinWidth="200" AutomationProperties.Name="HTTP version" ToolTipService.ToolTip="HTTP/2 is negotiated over TLS and spoken directly over plain http"><ComboBoxItem Content="HTTP/1.1"/><ComboBoxItem Content="HTTP/2"/></ComboBox>
  <TextBox x:Name="ProxyBox" Header="Proxy" IsSpellCheckEnabled="False" PlaceholderText="Empty: the system's; e.g. socks5://127.0.0.1:1080" AutomationProperties.Name="Proxy URL"/>
  <TextBox x:Name="NoProxyBox" Header="No proxy for" IsSpellCheckEnabled="False" PlaceholderText="Hosts reached directly, separated by commas" AutomationProperties.Name="Hosts reached without the proxy"/>
  <TextBox x:Name="CaFileBox" Header="Extra CA file (PEM)" IsSpellCheckEnabled="False" AutomationProperties.Name="Extra CA file"/>
  <TextBox x:Name="ClientCertificateBox" Header="Client certificate (PEM)" IsSpellCheckEnabled="False" AutomationProperties.Name="Client certificate file"/>
  <TextBox x:Name="ClientKeyBox" Header="Client key (PEM)" IsSpellCheckEnabled="False" AutomationProperties.Name="Client key file"/>
  <TextBox x:Name="BodyLimitBox" Header="Body size limit (MiB)" IsSpellCheckEnabled="False" PlaceholderText="Empty: no limit" AutomationProperties.Name="Body size limit in MiB" ToolTipService.ToolTip="A larger response is refused; past 8 MiB a body is kept in a file, not in memory"/>
</StackPanel>)xml";

constexpr std::uint64_t MIB = 1024 * 1024;
// 1 TiB: past that a "limit" only hides a typing slip.
constexpr std::uint64_t MAX_BODY_LIMIT_MIB = 1024 * 1024;

// Puts the field's name before the message, since one error line serves the whole dialog.
[[nodiscard]] Failure field_fault(std::string_view field, std::string_view message) {
    return Failure{E_INVALIDARG_CODE, std::string(field) + ": " + std::string(message)};
}

// Takes plain decimal digits within low and high, both included. Parsing must reach the end of the
// trimmed text, so "30s" is refused although its first two digits parse. A sign is refused because
// the type is unsigned, and a number too large for 64 bits comes back as an error rather than
// wrapped.
[[nodiscard]] Result<std::uint64_t> whole_number(std::string_view field, std::string_view text,
                                                 std::uint64_t low, std::uint64_t high) {
    const std::string_view digits = trim_white_space(text);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value < low ||
        value > high)
        return std::unexpected(field_fault(field, "a whole number from " + std::to_string(low) + " to " +
                                                      std::to_string(high) + " is needed"));
    return value;
}

// A file the transport will read at each send: checked now, so that the fault is named here
// rather than on the card of some later send.
[[nodiscard]] Result<std::string> pem_file(std::string_view field, std::string_view text) {
    // An empty field is valid and means no file. Otherwise only the presence of a regular file is
    // checked, not its contents.
    std::string path(trim_white_space(text));
    if (path.empty()) return path;
    // With an error code the check does not throw: a path that cannot be examined counts as no
    // file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::unexpected(field_fault(field, "no file " + path));
    return path;
}

// The limit in MiB as the field shows it: empty for none, exact even for a byte count that is no
// whole number of MiB (written by hand into the file), so that what is shown is what holds.
[[nodiscard]] std::string body_limit_text(const std::optional<std::uint64_t>& limit) {
    if (!limit) return {};
    std::string text = std::to_string(*limit / MIB);
    std::uint64_t rest = *limit % MIB;
    if (rest != 0) text += '.';
    // Long division, one decimal digit per turn. For 1,572,864 bytes the whole part is 1 and the
    // rest 524,288; ten times that divided by 1,048,576 gives 5 with nothing left, so the text is
    // "1.5".
    for (; rest != 0; rest = rest * 10 % MIB) // a fraction over 2^20 ends within 20 digits
        text += static_cast<char>('0' + rest * 10 / MIB);
    return text;
}

// Untouched, the field keeps the limit in force, whole MiB or not; typed, it takes whole MiB.
[[nodiscard]] Result<std::optional<std::uint64_t>> body_limit(std::string_view text,
                                                              const std::optional<std::uint64_t>& base) {
    const std::string_view typed = trim_white_space(text);
    // Must come before the number check, which would refuse a shown "1.5" that nobody touched.
    // Returning the base also keeps the exact byte count.
    if (typed == body_limit_text(base)) return base;
    if (typed.empty()) return std::nullopt;
    auto mib = whole_number("Body size limit", typed, 1, MAX_BODY_LIMIT_MIB);
    // Replaces the message of whole_number, which mentions neither the unit nor that the field may
    // be left empty.
    if (!mib)
        return std::unexpected(field_fault("Body size limit", "a whole number of MiB from 1 to " +
                                                                  std::to_string(MAX_BODY_LIMIT_MIB) +
                                                                  " is needed, or nothing for no limit"));
    // Cannot overflow: the largest product is 2^20 times 2^20, or 2^40.
    return *mib * MIB;
}

// Blank entries are dropped, so "a, ,b," gives a and b, and an empty text gives an empty list.
[[nodiscard]] std::vector<std::string> host_list(std::string_view text) {
    std::vector<std::string> hosts;
    while (!text.empty()) {
        const auto comma = text.find(',');
        // Without a comma the count is npos, and substr then takes all that remains.
        const std::string_view host = trim_white_space(text.substr(0, comma));
        if (!host.empty()) hosts.emplace_back(host);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return hosts;
}

// The inverse of host_list, which splits at the commas and trims the spaces added here.
[[nodiscard]] std::string joined(const std::vector<std::string>& hosts) {
    std::string text;
    for (const auto& host : hosts) {
        if (!text.empty()) text += ", ";
        text += host;
    }
    return text;
}

// A missing control comes back as a failure, not as an empty text that would pass for a cleared
// field.
[[nodiscard]] Result<std::string> text_of(const ContentDialog& dialog, std::string_view name) {
    return TRY(find_named<TextBox>(dialog, name)).Text();
}

// Each control set here is read back by settings_from_dialog, so a new setting needs a line in
// both.
[[nodiscard]] Result<void> fill(const ContentDialog& dialog, const RequestSettings& s) {
    TRY(find_named<TextBox>(dialog, "TimeoutBox")).SetText(std::to_string(s.timeout_seconds));
    TRY(find_named<CheckBox>(dialog, "FollowRedirectsBox")).SetIsChecked(s.follow_redirects);
    TRY(find_named<TextBox>(dialog, "MaxRedirectsBox")).SetText(std::to_string(s.max_redirects));
    TRY(find_named<ComboBox>(dialog, "HttpVersionBox"))
        .SetSelectedIndex(s.http_version == HttpVersionSetting::Http2 ? 1 : 0);
    TRY(find_named<TextBox>(dialog, "ProxyBox")).SetText(s.proxy_url);
    TRY(find_named<TextBox>(dialog, "NoProxyBox")).SetText(joined(s.no_proxy_hosts));
    TRY(find_named<TextBox>(dialog, "CaFileBox")).SetText(s.ca_file);
    TRY(find_named<TextBox>(dialog, "ClientCertificateBox")).SetText(s.client_certificate_file);
    TRY(find_named<TextBox>(dialog, "ClientKeyBox")).SetText(s.client_key_file);
    TRY(find_named<TextBox>(dialog, "BodyLimitBox")).SetText(body_limit_text(s.body_size_limit));
    return {};
}

} // namespace

// Starts from a copy of the base, so a setting that has no control here keeps its value. Neither
// the dialog nor the settings in force are changed.
Result<RequestSettings> settings_from_dialog(const ContentDialog& dialog, const RequestSettings& base) {
    RequestSettings s = base;
    s.timeout_seconds =
        TRY(whole_number("Timeout", TRY(text_of(dialog, "TimeoutBox")), 1, MAX_TIMEOUT_SECONDS));
    s.follow_redirects = TRY(find_named<CheckBox>(dialog, "FollowRedirectsBox")).IsChecked();
    s.max_redirects = TRY(
        whole_number("Maximum redirects", TRY(text_of(dialog, "MaxRedirectsBox")), 0, MAX_REDIRECT_LIMIT));
    // Any index but 1 reads as HTTP/1.1, a box with no selection included.
    s.http_version = TRY(find_named<ComboBox>(dialog, "HttpVersionBox")).SelectedIndex() == 1
                         ? HttpVersionSetting::Http2
                         : HttpVersionSetting::Http1_1;
    s.proxy_url = std::string(trim_white_space(TRY(text_of(dialog, "ProxyBox"))));
    // An empty proxy is a valid choice, so only a typed one is checked.
    if (!s.proxy_url.empty())
        if (auto checked = check_proxy_url(s.proxy_url); !checked)
            return std::unexpected(field_fault("Proxy",
                                               "use http://, https://, socks4://, socks4a://, socks5:// "
                                               "or socks5h://"));
    s.no_proxy_hosts = host_list(TRY(text_of(dialog, "NoProxyBox")));
    s.ca_file = TRY(pem_file("Extra CA file", TRY(text_of(dialog, "CaFileBox"))));
    s.client_certificate_file =
        TRY(pem_file("Client certificate", TRY(text_of(dialog, "ClientCertificateBox"))));
    s.client_key_file = TRY(pem_file("Client key", TRY(text_of(dialog, "ClientKeyBox"))));
    // The reverse passes: a certificate may be given without a separate key.
    if (!s.client_key_file.empty() && s.client_certificate_file.empty())
        return std::unexpected(field_fault("Client key", "a key needs its certificate"));
    s.body_size_limit = TRY(body_limit(TRY(text_of(dialog, "BodyLimitBox")), base.body_size_limit));
    return s;
}

Result<ContentDialog> open_settings_dialog(const UIElement& anchor) {
    const RequestSettings base = current_request_settings();
    // Holds its own copy of the base, since it runs after this function has returned. The body
    // limit is thus compared with the value the field was filled from.
    DialogAction save = [base](const ContentDialog& dialog) -> Result<void> {
        RequestSettings settings = TRY(settings_from_dialog(dialog, base));
        // Saving comes first: if the write fails, the settings in force stay as they were and the
        // failure is returned to the dialog.
        if (auto saved = save_settings(settings); !saved)
            return std::unexpected(Failure{E_FAIL_CODE, saved.error()});
        use_request_settings(std::move(settings));
        return {};
    };
    auto dialog = TRY(show_dialog(anchor, "Settings", "Save", SETTINGS_CONTENT, std::move(save), {}));
    // The controls are found through the dialog, so it has to be created from the markup before
    // they can be filled.
    TRY(fill(dialog, base));
    // Focus is a convenience, so a failure here does not fail the opening.
    if (auto box = find_named<TextBox>(dialog, "TimeoutBox"))
        (void)box->Focus(FocusState::Programmatic); // Tab reaches every field from there
    return dialog;
}

} // namespace larkspan::ui
