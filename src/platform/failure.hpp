#pragma once
// A failure of a platform call: a code in the platform's numbering and a message.
#include <cstdint>
#include <expected>
#include <string>

namespace larkspan::platform {

inline constexpr std::int32_t E_FAIL_CODE = static_cast<std::int32_t>(0x80004005);
inline constexpr std::int32_t E_NOINTERFACE_CODE = static_cast<std::int32_t>(0x80004002);
inline constexpr std::int32_t E_INVALIDARG_CODE = static_cast<std::int32_t>(0x80070057);
inline constexpr std::int32_t XAML_PARSE_CODE = static_cast<std::int32_t>(0x802B000A);

struct Failure {
    std::int32_t code = 0;
    std::string message;
    bool operator==(const Failure&) const = default;
};

// "message (0x80004005)"; the empty failure is the code alone.
[[nodiscard]] std::string to_text(const Failure& failure);

template <class T> using Result = std::expected<T, Failure>;

} // namespace larkspan::platform
