#pragma once
// The request as it goes on the wire, derived from the editor's values on the UI thread.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/name_value.hpp"
#include "model/records.hpp"

namespace larkspan {

struct OutgoingRequest {
    std::string method;                 // validated, sent as it stands
    std::string url;                    // the URL box text as typed; compose_url trims it later
    std::vector<NameValue> query_pairs; // kept parameter rows, then an API key sent in the query
    std::vector<NameValue> headers;     // in sending order
    std::optional<std::string> body;    // present only when a body is sent
    // Headers besides Authorization and Cookie that carry a credential of this origin (an API key
    // sent as a header): a redirect to another origin does not take them along.
    std::vector<std::string> credential_headers{};
    bool operator==(const OutgoingRequest&) const = default;
};

// Content type of a body type position (0 "None" .. 4 "Form URL-encoded"); empty for None and
// for a position outside the list.
[[nodiscard]] std::string_view body_type_content_type(int body_type);

// Kept rows, the merged Cookie header, the authorization, the Content-Type of the body type and
// the body. Fails only with the method messages of validate_method. Pure.
[[nodiscard]] std::expected<OutgoingRequest, std::string>
build_outgoing_request(std::string_view method, std::string_view url, const std::vector<KeyValue>& params,
                       const std::vector<KeyValue>& headers, const std::vector<KeyValue>& cookies,
                       const Auth& auth, int body_type, std::string_view body);

} // namespace larkspan
