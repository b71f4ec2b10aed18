// libsodium's Base64 with its original variant: RFC 4648's standard alphabet with '=' padding. Its
// decoder is as strict as the stored secrets need: padding required, no byte skipped, unused bits
// zero.
#include "model/base64.hpp"

#include <sodium.h>

namespace larkspan {

std::string base64_encode(std::string_view bytes) {
    constexpr int VARIANT = sodium_base64_VARIANT_ORIGINAL;
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), VARIANT), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), VARIANT);
    out.pop_back(); // the terminating zero
    return out;
}

std::expected<std::string, std::string> base64_decode(std::string_view text) {
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t size = 0;
    // No end pointer: a byte left after the last group then refuses the whole text.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &size, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::unexpected(std::string("invalid Base64 text"));
    out.resize(size);
    return out;
}

} // namespace larkspan
