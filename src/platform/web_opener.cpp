#include "platform/web_opener.hpp"

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace larkspan::platform {

Result<void> open_web_address(std::string_view address) {
    // The address is one argument of its own, never shell text; one that could pass for an option
    // of the opener, or that a C string would cut short, is refused.
    if (address.empty() || address.front() == '-' || address.find('\0') != std::string_view::npos)
        return std::unexpected(Failure{E_INVALIDARG_CODE, {}});
    std::string program = "xdg-open";
    std::string argument(address);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return std::unexpected(Failure{127, {}}); // as a shell reports a program it cannot start
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return std::unexpected(Failure{127, {}});
    }
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return {};
        return std::unexpected(Failure{WEXITSTATUS(status), {}});
    }
    if (WIFSIGNALED(status)) return std::unexpected(Failure{128 + WTERMSIG(status), {}});
    return std::unexpected(Failure{E_FAIL_CODE, {}});
}

} // namespace larkspan::platform
