#pragma once
// The request records: one request with its outcome travels through the whole program as a
// HistoryEntry (editor snapshot, history line, favorite content, what the history window opens).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace larkspan {

struct KeyValue {
    std::string key;
    std::string value;
    bool enabled = true;
    bool operator==(const KeyValue&) const = default;
};

enum class AuthKind : std::uint8_t { None, Basic, Bearer, ApiKey };

struct Auth {
    AuthKind kind = AuthKind::None;
    std::string username;
    std::string password; // secret
    std::string token;    // secret
    std::string key;
    std::string value; // secret
    bool in_query = false;
    bool operator==(const Auth&) const = default;
};

[[nodiscard]] bool is_default(const Auth& auth);

struct HistoryEntry {
    std::int64_t timestamp = 0;
    std::string method;
    std::string url;
    std::vector<KeyValue> params;
    std::vector<KeyValue> headers;
    std::vector<KeyValue> cookies;
    Auth auth;
    std::string body_type;
    std::string body;
    std::optional<std::uint16_t> status;
    std::optional<std::string> error;
    std::optional<std::uint64_t> elapsed_ms;
    bool operator==(const HistoryEntry&) const = default;
};

struct Favorite {
    std::string name;
    HistoryEntry entry;
    bool operator==(const Favorite&) const = default;
};

} // namespace larkspan
