/*
 * Turns a failure into text, its code last.
 */
#include "platform/failure.hpp"

#include <cstdio>

namespace larkspan::platform {

std::string to_text(const Failure& failure) {
    char code[16];
    // %X needs an unsigned value; 12 characters and the terminator fit in 16.
    std::snprintf(code, sizeof code, "(0x%08X)", static_cast<unsigned>(failure.code));
    if (failure.message.empty()) return code;
    return failure.message + " " + code;
}

} // namespace larkspan::platform
