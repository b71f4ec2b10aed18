/*
 * Builds the request to send from a captured entry in a fixed order: method check, enabled rows,
 * cookies merged into the headers, authorization, then the body with its Content-Type. Each step
 * edits the same header and query lists, so a later one sees what an earlier one left.
 * Authorization therefore replaces a typed header of the same name, while a typed Content-Type
 * wins over the one derived from the body kind. A rejected method ends the build before anything
 * else is read.
 */
#include "http/request.hpp"

#include <algorithm>

#include "http/method_url.hpp"
#include "model/base64.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"

namespace larkspan {
namespace {

// Order and repeated names are kept, and so is a row with an empty value. The key is not trimmed,
// so a key of spaces passes.
std::vector<NameValue> kept_rows(const std::vector<KeyValue>& rows) {
    std::vector<NameValue> kept;
    for (const auto& row : rows)
        if (row.enabled && !row.key.empty()) kept.push_back({row.key, row.value});
    return kept;
}

void remove_named(std::vector<NameValue>& list, std::string_view name) {
    std::erase_if(list, [&](const NameValue& h) { return equals_ignoring_ascii_case(h.name, name); });
}

// Extends the first Cookie header or adds one: a typed a=1 with rows b=2 and c=3 gives "a=1; b=2;
// c=3". Names and values are joined without any encoding.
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
    // trimmed views the same characters as old, so the pointer difference is the number of leading
    // white space bytes. For " a=1;; " the kept length is 1 + 5, and the loop below then drops
    // both semicolons.
    old = old.substr(0, static_cast<std::size_t>(trimmed.data() - old.data()) + trimmed.size());
    while (!old.empty() && old.back() == ';')
        old.remove_suffix(1);
    existing->value = std::string(old) + "; " + joined;
}

// A kind whose needed fields are blank returns before it touches the lists, so a typed
// Authorization header survives an unfilled form. Otherwise all entries of that name go before the
// new one is appended.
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
            // Query names are compared exactly, unlike header names: an API key named key replaces
            // a typed key but leaves Key in place.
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

std::string_view body_kind_content_type(BodyKind kind) {
    switch (kind) {
    case BodyKind::None:
        return {};
    case BodyKind::Json:
        return "application/json";
    case BodyKind::Text:
        return "text/plain";
    case BodyKind::Xml:
        return "application/xml";
    case BodyKind::FormUrlEncoded:
        return "application/x-www-form-urlencoded";
    }
    return {};
}

std::expected<OutgoingRequest, std::string> build_outgoing_request(const HistoryEntry& entry,
                                                                   BodyKind body_kind) {
    OutgoingRequest request;
    request.method = TRY(validate_method(entry.method));
    request.query_pairs = kept_rows(entry.params);
    request.headers = kept_rows(entry.headers);
    merge_cookies(request.headers, kept_rows(entry.cookies));
    // Must follow the cookie merge: an API key header named Cookie then replaces the merged header
    // instead of being joined to it.
    apply_auth(entry.auth, request.headers, request.query_pairs);
    // Repeats the conditions and the trim of the ApiKey header branch in apply_auth, so the
    // recorded name is exactly the one added there. Change both together.
    if (entry.auth.kind == AuthKind::ApiKey && !entry.auth.in_query && !trim_white_space(entry.auth.key).empty())
        request.credential_headers.emplace_back(trim_white_space(entry.auth.key));

    const std::string_view content_type = body_kind_content_type(body_kind);
    // With an empty body, or with kind None even when the entry holds text, the body stays unset
    // and no Content-Type is added.
    if (!content_type.empty() && !entry.body.empty()) {
        const bool has_content_type = std::ranges::any_of(request.headers, [](const NameValue& h) {
            return equals_ignoring_ascii_case(h.name, "content-type");
        });
        if (!has_content_type) request.headers.push_back({"Content-Type", std::string(content_type)});
        request.body = entry.body;
    }
    request.url = entry.url;
    return request;
}

} // namespace larkspan
