#include "platform/web_opener.hpp"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
    // The opener and the browser it starts talk on their standard output and error; none of it is
    // ours to show, so both go to /dev/null. The exit status still says how it went.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return std::unexpected(Failure{E_FAIL_CODE, {}});
    const bool quiet =
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0;
    pid_t child = 0;
    const int spawned = quiet ? posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ) : -1;
    posix_spawn_file_actions_destroy(&actions);
    if (!quiet) return std::unexpected(Failure{E_FAIL_CODE, {}});
    if (spawned != 0)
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
