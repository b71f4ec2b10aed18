#include "http/request.hpp"

#include <algorithm>
#include <array>

#include "http/method_url.hpp"
#include "model/base64.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"

namespace larkspan {
namespace {

std::vector<NameValue> kept_rows(const std::vector<KeyValue>& rows) {
    std::vector<NameValue> kept;
    for (const auto& row : rows)
        if (row.enabled && !row.key.empty()) kept.push_back({row.key, row.value});
    return kept;
}

void remove_named(std::vector<NameValue>& list, std::string_view name) {
    std::erase_if(list, [&](const NameValue& h) { return equals_ignoring_ascii_case(h.name, name); });
}

void merge_cookies(std::vector<NameValue>& headers, const std::vector<NameValue>& cookies) {
    if (cookies.empty()) return;
    std::string joined;
    for (const auto& cookie : cookies) {
        if (!joined.empty()) joined += "; ";
        joined += cookie.name;
        joined += '=';
        joined += cookie.value;
    }
    const auto existing = std::ranges::find_if(
        headers, [](const NameValue& h) { return equals_ignoring_ascii_case(h.name, "cookie"); });
    if (existing == headers.end()) {
        headers.push_back({"Cookie", std::move(joined)});
        return;
    }
    if (trim_white_space(existing->value).empty()) {
        existing->value = std::move(joined);
        return;
    }
    // Trailing white space first, then every trailing ";" (white space between them stays).
    std::string_view old = existing->value;
    const std::string_view trimmed = trim_white_space(old);
    old = old.substr(0, static_cast<std::size_t>(trimmed.data() - old.data()) + trimmed.size());
    while (!old.empty() && old.back() == ';')
        old.remove_suffix(1);
    existing->value = std::string(old) + "; " + joined;
}

void apply_auth(const Auth& auth, std::vector<NameValue>& headers, std::vector<NameValue>& query) {
    switch (auth.kind) {
    case AuthKind::None:
        return;
    case AuthKind::Basic:
        if (auth.username.empty() && auth.password.empty()) return;
        remove_named(headers, "authorization");
        headers.push_back({"Authorization", "Basic " + base64_encode(auth.username + ":" + auth.password)});
        return;
    case AuthKind::Bearer: {
        const std::string_view token = trim_white_space(auth.token);
        if (token.empty()) return;
        remove_named(headers, "authorization");
        headers.push_back({"Authorization", "Bearer " + std::string(token)});
        return;
    }
    case AuthKind::ApiKey: {
        const std::string key(trim_white_space(auth.key));
        if (key.empty()) return;
        if (auth.in_query) {
            std::erase_if(query, [&](const NameValue& q) { return q.name == key; });
            query.push_back({key, auth.value});
        } else {
            remove_named(headers, key);
            headers.push_back({key, auth.value});
        }
        return;
    }
    }
}

} // namespace

std::string_view body_type_content_type(int body_type) {
    static constexpr std::array<std::string_view, 5> TYPES = {
        "", "application/json", "text/plain", "application/xml", "application/x-www-form-urlencoded"};
    if (body_type < 0 || body_type >= static_cast<int>(TYPES.size())) return {};
    return TYPES[static_cast<std::size_t>(body_type)];
}

std::expected<OutgoingRequest, std::string>
build_outgoing_request(std::string_view method, std::string_view url, const std::vector<KeyValue>& params,
                       const std::vector<KeyValue>& headers, const std::vector<KeyValue>& cookies,
                       const Auth& auth, int body_type, std::string_view body) {
    OutgoingRequest request;
    request.method = TRY(validate_method(method));
    request.query_pairs = kept_rows(params);
    request.headers = kept_rows(headers);
    merge_cookies(request.headers, kept_rows(cookies));
    apply_auth(auth, request.headers, request.query_pairs);
    if (auth.kind == AuthKind::ApiKey && !auth.in_query && !trim_white_space(auth.key).empty())
        request.credential_headers.emplace_back(trim_white_space(auth.key));

    const std::string_view content_type = body_type_content_type(body_type);
    if (!content_type.empty() && !body.empty()) {
        const bool has_content_type = std::ranges::any_of(request.headers, [](const NameValue& h) {
            return equals_ignoring_ascii_case(h.name, "content-type");
        });
        if (!has_content_type) request.headers.push_back({"Content-Type", std::string(content_type)});
        request.body = std::string(body);
    }
    request.url = std::string(url);
    return request;
}

} // namespace larkspan
