#include "model/base64.hpp"

#include <array>
#include <cstdint>

namespace larkspan {
namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_values() {
    std::array<std::int8_t, 256> values{};
    for (auto& v : values)
        v = -1;
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::int8_t>(i);
    return values;
}
constexpr std::array<std::int8_t, 256> VALUES = make_values();

} // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out((bytes.size() + 2) / 3 * 4, '\0');
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, o += 4) {
        const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        o[0] = ALPHABET[v >> 18];
        o[1] = ALPHABET[(v >> 12) & 63];
        o[2] = ALPHABET[(v >> 6) & 63];
        o[3] = ALPHABET[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const std::uint32_t v = (p[i] << 16) | (rest == 2 ? p[i + 1] << 8 : 0);
        o[0] = ALPHABET[v >> 18];
        o[1] = ALPHABET[(v >> 12) & 63];
        o[2] = rest == 2 ? ALPHABET[(v >> 6) & 63] : '=';
        o[3] = '=';
    }
    return out;
}

std::expected<std::string, std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::unexpected("invalid Base64 length");
    int padding = 0;
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string out(text.size() / 4 * 3 - static_cast<std::size_t>(padding), '\0');
    char* o = out.data();
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const int used = i + 4 == text.size() ? 4 - padding : 4;
        std::uint32_t v = 0;
        int bad = 0;
        for (int k = 0; k < used; ++k) {
            const int d = VALUES[static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)])];
            bad |= d;
            v |= static_cast<std::uint32_t>(d & 63) << (18 - 6 * k);
        }
        if (bad < 0) return std::unexpected("invalid Base64 character");
        if ((used == 3 && (v & 0xFF) != 0) || (used == 2 && (v & 0xFFFF) != 0))
            return std::unexpected("invalid Base64 padding");
        *o++ = static_cast<char>(v >> 16);
        if (used > 2) *o++ = static_cast<char>((v >> 8) & 0xFF);
        if (used > 3) *o++ = static_cast<char>(v & 0xFF);
    }
    return out;
}

} // namespace larkspan
