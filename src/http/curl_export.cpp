#include "http/curl_export.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "http/body_types.hpp"
#include "http/method_url.hpp"
#include "http/request.hpp"
#include "http/transport.hpp"
#include "http/url_check.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"

namespace larkspan {
namespace {

bool is_shell_plain(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

// The transport trims header values by these two before they go on the wire.
std::string_view strip_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool named(const NameValue& header, std::string_view name) {
    return equals_ignoring_ascii_case(header.name, name);
}

bool has_named(const std::vector<NameValue>& headers, std::string_view name) {
    return std::ranges::any_of(headers, [&](const NameValue& h) { return named(h, name); });
}

// "Bearer abc" keeps its scheme; what follows it is the secret.
std::string without_credentials(std::string_view value) {
    const std::string_view trimmed = strip_blanks(value);
    const std::size_t space = trimmed.find(' ');
    if (space == std::string_view::npos) return std::string(CREDENTIALS_PLACEHOLDER);
    return std::string(trimmed.substr(0, space + 1)) + std::string(CREDENTIALS_PLACEHOLDER);
}

HistoryEntry without_secrets(HistoryEntry entry) {
    Auth& auth = entry.auth;
    if (!auth.password.empty()) auth.password = std::string(PASSWORD_PLACEHOLDER);
    if (!trim_white_space(auth.token).empty()) auth.token = std::string(TOKEN_PLACEHOLDER);
    if (!auth.value.empty()) auth.value = std::string(API_KEY_PLACEHOLDER);
    for (auto& row : entry.headers) {
        const std::string_view key = trim_white_space(row.key);
        if ((equals_ignoring_ascii_case(key, "authorization") ||
             equals_ignoring_ascii_case(key, "proxy-authorization")) &&
            !strip_blanks(row.value).empty())
            row.value = without_credentials(row.value);
    }
    return entry;
}

// Linux takes at most 128 KiB in one argument of a program.
constexpr std::size_t LONGEST_ARGUMENT = 100'000;

struct Line {
    std::string option; // empty for the URL
    std::string value;
    bool has_value = true;
    bool quoted = false; // the value is shell text already
};

} // namespace

std::string shell_quote(std::string_view text) {
    if (!text.empty() && std::ranges::all_of(text, is_shell_plain)) return std::string(text);
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            out += "'\\''"; // close, an escaped quote, open again
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

std::expected<std::string, std::string> export_curl_command(const HistoryEntry& record,
                                                            const CurlExportOptions& options) {
    const HistoryEntry entry = options.include_secrets ? record : without_secrets(record);
    const OutgoingRequest request =
        TRY(build_outgoing_request(entry, body_kind_of_label(entry.body_type)));
    // Exactly the URL libcurl receives when Larkspan sends, so both go through the same parser.
    const std::string url = TRY(check_request_url(TRY(compose_url(request.url, request.query_pairs))));
    for (const auto& header : request.headers)
        TRY(check_header(header.name, header.value));

    std::vector<Line> lines;
    lines.push_back({"", url});
    // The tool reads [] and {} in a URL as ranges to expand; Larkspan's URL means them literally.
    if (url.find_first_of("[]{}") != std::string::npos) lines.push_back({"--globoff", "", false});

    const bool head = request.method == "HEAD";
    const bool body = request.body.has_value() && !head; // the transport sends no body with HEAD
    if (head) {
        lines.push_back({"--head", "", false});
    } else if (!(request.method == "GET" && !body) && !(request.method == "POST" && body)) {
        lines.push_back({"-X", request.method});
    }

    // Basic auth as -u: curl encodes user:password the same way, and the command stays readable.
    const Auth& auth = entry.auth;
    const bool basic = auth.kind == AuthKind::Basic && (!auth.username.empty() || !auth.password.empty());
    if (basic) lines.push_back({"-u", auth.username + ":" + auth.password});

    std::vector<NameValue> headers = request.headers;
    if (basic) std::erase_if(headers, [](const NameValue& h) { return named(h, "authorization"); });
    const auto cookie_count =
        std::ranges::count_if(headers, [](const NameValue& h) { return named(h, "cookie"); });
    std::optional<std::string> cookie;
    for (const auto& header : headers) {
        const std::string_view value = strip_blanks(header.value);
        // -b takes a text without '=' as a file to read.
        if (cookie_count == 1 && named(header, "cookie") && value.find('=') != std::string_view::npos) {
            cookie = std::string(value);
            continue;
        }
        // "Name:" would tell curl to leave the header out; "Name;" sends it empty.
        lines.push_back({"-H", value.empty() ? header.name + ";" : header.name + ": " + std::string(value)});
    }
    if (cookie) lines.push_back({"-b", *cookie});
    if (body && request.body->size() <= LONGEST_ARGUMENT) {
        lines.push_back({"--data-raw", *request.body}); // unlike -d, never reads a file for a leading @
    } else if (body) {
        // No program receives an argument this long (the kernel refuses it at exec); printf is a
        // builtin, so the body reaches curl through a pipe instead, byte for byte.
        lines.push_back({"--data-binary", "@<(printf %s " + shell_quote(*request.body) + ")", true, true});
    }

    // What the transport adds when the request does not name it (curl already sends the same Accept).
    if (!has_named(headers, "user-agent")) lines.push_back({"-H", std::string("User-Agent: ") + USER_AGENT});
    if (!has_named(headers, "accept-encoding")) lines.push_back({"-H", "Accept-Encoding: gzip"});
    lines.push_back({"--compressed", "", false}); // decodes the response, as Larkspan does
    // Follows redirects as the transport does (the same libcurl rules for methods and credentials).
    lines.push_back({"-L", "", false});
    lines.push_back({"--max-redirs", std::to_string(MAX_REDIRECTS)});
    if (body && !has_named(headers, "expect")) lines.push_back({"-H", "Expect:"});
    if (body && !has_named(headers, "content-type")) lines.push_back({"-H", "Content-Type:"});

    std::string command = "curl";
    for (const auto& line : lines) {
        if (line.value.find('\0') != std::string::npos)
            return std::unexpected(
                std::string("A shell command cannot carry the NUL character in this request."));
        command += options.multi_line && !line.option.empty() ? " \\\n  " : " ";
        command += line.option;
        if (!line.has_value) continue;
        if (!line.option.empty()) command += ' ';
        command += line.quoted ? line.value : shell_quote(line.value);
    }
    return command;
}

} // namespace larkspan
