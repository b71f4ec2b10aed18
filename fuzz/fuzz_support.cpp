/*
 * Gives a fuzz run a throwaway home and reports broken properties. The folder's path is shared
 * state: empty until use_private_folders succeeds, it makes later calls return at once and tells
 * the exit handler what to delete.
 */
#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace larkspan::fuzz {

namespace {

std::filesystem::path& private_root() {
    static std::filesystem::path root;
    return root;
}

void remove_private_root() {
    std::error_code ignored;
    if (!private_root().empty()) std::filesystem::remove_all(private_root(), ignored);
}

// Refuses a leading zero, so "0" and "07" fail while "10" passes; signs and blanks fail too.
bool is_number(std::string_view text) {
    if (text.empty() || text.front() == '0') return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

void use_private_folders() {
    if (!private_root().empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "larkspan-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("larkspan fuzz: mkdtemp");
        std::abort();
    }
    private_root() = pattern;
    // The path's static was constructed by the first private_root() call above, so at exit this
    // handler runs before that static is destroyed.
    std::atexit(remove_private_root);
    const auto root = private_root();
    std::filesystem::create_directories(root / "config");
    std::filesystem::create_directories(root / "home");
    ::setenv("LOCALAPPDATA", (root / "local").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void fail(std::string_view file, int line, std::string_view check, std::string_view detail) {
    // The views need not end in a null, hence the explicit lengths.
    std::fprintf(stderr, "\n==larkspan fuzz== property failed at %.*s:%d: %.*s\n%.*s\n",
                 static_cast<int>(file.size()), file.data(), line, static_cast<int>(check.size()),
                 check.data(), static_cast<int>(detail.size()), detail.data());
    std::abort();
}

bool ends_with_position(std::string_view message) {
    const auto at = message.rfind(" at line ");
    if (at == std::string_view::npos) return false;
    const auto rest = message.substr(at + 9);
    const auto column = rest.find(" column ");
    if (column == std::string_view::npos) return false;
    return is_number(rest.substr(0, column)) && is_number(rest.substr(column + 8));
}

} // namespace larkspan::fuzz
