#include "platform/user_folders.hpp"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace larkspan::platform {
namespace {

// An empty variable counts as unset: it would turn the data folder into a relative path that
// follows the working directory.
const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

std::filesystem::path home_folder() {
    if (const char* home = variable("HOME")) return home;
    // No HOME (a service or a stripped environment): the account database still knows it.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0')
        return found->pw_dir;
    return {};
}

// The base of per-user application data, or empty when only the temporary folder is left.
std::filesystem::path own_base() {
    if (const char* local = variable("LOCALAPPDATA")) return local;
    // Relative values are invalid by the XDG rules and ignored.
    if (const char* xdg = variable("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') return xdg;
    if (auto home = home_folder(); home.is_absolute()) return home / ".local" / "share";
    return {};
}

std::filesystem::path temporary_folder() {
    std::error_code error;
    auto temp = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : temp;
}

} // namespace

std::filesystem::path app_data_folder(std::string_view name) {
    auto base = own_base();
    return base.empty() ? temporary_app_data_folder(name) : base / name;
}

std::filesystem::path temporary_app_data_folder(std::string_view name) {
    return temporary_folder() / (std::string(name) + "-" + std::to_string(::geteuid()));
}

} // namespace larkspan::platform
