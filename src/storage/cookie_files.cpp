#include "storage/cookie_files.hpp"

#include <cstdint>

#include "storage/data_file.hpp"

namespace larkspan {
namespace {

// FNV-1a: stable across builds and platforms, unlike std::hash, so a jar finds its file again.
std::uint64_t name_hash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : name) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace

std::filesystem::path cookie_file_path(const std::optional<std::string>& environment) {
    if (!environment) return storage::data_file_path("cookies.txt");
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string name = "cookies-";
    const std::uint64_t hash = name_hash(*environment);
    for (int shift = 60; shift >= 0; shift -= 4)
        name += DIGITS[(hash >> shift) & 0xF];
    return storage::data_file_path(name + ".txt");
}

std::expected<std::optional<std::string>, std::string>
read_cookie_file(const std::optional<std::string>& environment) {
    return storage::read_data_file(cookie_file_path(environment));
}

std::expected<void, std::string> write_cookie_file(const std::optional<std::string>& environment,
                                                   std::string_view text) {
    return storage::write_data_file(cookie_file_path(environment), text);
}

} // namespace larkspan
