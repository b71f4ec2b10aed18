#pragma once
// A deterministic JSON body shaped like a typical API listing: an object holding an array of
// records with unsorted keys, nested objects, strings with escapes and non-ASCII text, integers
// and fractions.
#include <cstdint>
#include <string>

namespace larkspan::bench {

inline std::string make_json_body(std::size_t target_bytes) {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    static const char* const CITIES[] = {"Lisbon", "Z\u00FCrich", "Krak\u00F3w", "Osaka", "Nairobi", "Montr\u00E9al"};
    std::string body = "{\"total\":0,\"items\":[";
    body.reserve(target_bytes + 1024);
    for (std::uint64_t id = 1; body.size() < target_bytes; ++id) {
        if (id > 1) body += ',';
        const std::uint64_t r = next();
        body += "{\"id\":" + std::to_string(id);
        body += ",\"name\":\"user " + std::to_string(r % 100000) + "\"";
        body += ",\"email\":\"u" + std::to_string(r % 9973) + "@example.com\"";
        body += ",\"active\":";
        body += (r & 1) ? "true" : "false";
        body += ",\"score\":" + std::to_string(r % 1000) + "." + std::to_string(r % 97);
        body += ",\"tags\":[\"alpha\",\"beta\",\"t" + std::to_string(r % 31) + "\"]";
        body += ",\"address\":{\"zip\":\"" + std::to_string(10000 + r % 89999) + "\",\"city\":\"" +
                CITIES[r % 6] + "\",\"geo\":{\"lng\":" + std::to_string(static_cast<double>(r % 36000) / 100.0 - 180) +
                ",\"lat\":" + std::to_string(static_cast<double>(r % 18000) / 100.0 - 90) + "}}";
        body += ",\"created\":\"2024-0" + std::to_string(1 + r % 9) + "-1" + std::to_string(r % 10) + "T10:00:00Z\"";
        body += ",\"note\":\"said \\\"hi\\\"\\nthen left \\u00e9\"";
        body += ",\"parent\":null,\"balance\":" + std::to_string(static_cast<std::int64_t>(r % 2000000) - 1000000) + "}";
    }
    body += "]}";
    return body;
}

} // namespace larkspan::bench
