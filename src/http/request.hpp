#pragma once
// The request as it goes on the wire, derived from the captured editor on the UI thread.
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

// The body types of the editor, in the order of its list.
enum class BodyKind : std::uint8_t { None, Json, Text, Xml, FormUrlEncoded };

// The Content-Type sent with a body of that kind; empty for None and for a value outside the enum.
[[nodiscard]] std::string_view body_kind_content_type(BodyKind kind);

// From a captured entry: its kept rows, the merged Cookie header, the authorization, the
// Content-Type of `body_kind` and the body. The entry's body_type label is the caller's to map
// to `body_kind`; it is not read here. Fails only with the method messages of validate_method. Pure.
[[nodiscard]] std::expected<OutgoingRequest, std::string> build_outgoing_request(const HistoryEntry& entry,
                                                                                 BodyKind body_kind);

} // namespace larkspan
