#pragma once
// Deterministic JSON bodies of the two shapes the layout is measured on:
//   the array shape, a typical API listing: an object holding an array of small records with
//   unsorted keys, nested objects, strings with escapes and non-ASCII text, integers and fractions;
//   the deep shape, a document of trees nested 100 levels deep whose nodes carry long strings
//   full of \u escapes (surrogate pairs among them), raw non-ASCII text and escaped keys.
#include <cstdint>
#include <string>
#include <string_view>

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

inline std::string make_deep_json_body(std::size_t target_bytes) {
    std::uint64_t state = 0xD1B54A32D192ED03ULL;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    static const char* const PIECES[] = {
        R"(plain words run on for a while )", R"(caf\u00e9 )",      R"(\u65e5\u672c\u8a9e )",
        R"(\ud83d\ude00 )",                   R"(Gr\u00fc\u00dfe )", R"(\\path\\to )",
        R"(tab\tnew\nline )",                 R"(\"quoted\" )",      R"(\u00e9t\u00e9 )",
        R"(na\u00efve )",                     R"(\u0001ctl )",       R"(r\u00e9sum\u00e9 )",
        R"(\u2603 snow )",                    R"(Z\u00fcrich )",     R"(\/slash )",
        R"(\u03b1\u03b2\u03b3 )"};
    auto long_string = [&](std::string& out, std::size_t pieces) {
        out += '"';
        for (std::size_t k = 0; k < pieces; ++k)
            out += PIECES[next() % 16];
        out += R"(\u00e9\u00e8 Krak\u00f3w Montr\u00e9al \u4e2d\u6587 Zürich naïve\")";
        out += '"';
    };
    constexpr int DEPTH = 100;
    std::string body = "[";
    body.reserve(target_bytes + 64 * 1024);
    for (std::uint64_t tree = 0; body.size() < target_bytes; ++tree) {
        if (tree > 0) body += ',';
        for (int level = 0; level < DEPTH; ++level) {
            const std::uint64_t r = next();
            body += R"({"z_level":)" + std::to_string(level) + R"(,"text":)";
            long_string(body, 8 + r % 24);
            body += R"(,"k\u00e9y":[)";
            long_string(body, 2 + r % 4);
            body += R"(,"plain text of a middling length without any escape in it at all",)";
            body += std::to_string(r % 100000) + "." + std::to_string(r % 89) + ",true,null]";
            body += R"(,"a_child":)";
        }
        body += R"("leaf")";
        for (int level = 0; level < DEPTH; ++level)
            body += '}';
    }
    body += "]";
    return body;
}

// The body of one shape by name: "array" or "deep".
inline std::string make_json_body_of_shape(std::string_view shape, std::size_t target_bytes) {
    return shape == "deep" ? make_deep_json_body(target_bytes) : make_json_body(target_bytes);
}

} // namespace larkspan::bench
