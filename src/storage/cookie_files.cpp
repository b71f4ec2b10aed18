#include "storage/cookie_files.hpp"

#include <cstdint>

#include "model/base64.hpp"
#include "platform/data_protection.hpp"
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

// A cookie's value is often a login session, so it is kept protected like the auth fields; the
// rest of the line stays readable in the file's usual form.
constexpr std::string_view SEALED = "sealed:";

// Calls `each` with every line and, for a cookie line, where its value starts (npos otherwise).
template <class Each> void for_each_line(std::string_view text, Each each) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::size_t value = std::string_view::npos;
        if (!line.empty() && (line.front() != '#' || line.starts_with("#HttpOnly_"))) {
            std::size_t from = 0;
            int tabs = 0;
            for (; tabs < 6; ++tabs) {
                const std::size_t tab = line.find('\t', from);
                if (tab == std::string_view::npos) break;
                from = tab + 1;
            }
            if (tabs == 6) value = from; // the seventh field
        }
        each(line, value);
    }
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
    auto stored = storage::read_data_file(cookie_file_path(environment));
    if (!stored || !*stored) return stored;
    std::string text;
    for_each_line(**stored, [&](std::string_view line, std::size_t value) {
        if (value != std::string_view::npos && line.substr(value).starts_with(SEALED)) {
            // Sealed under another user's key, or altered: that cookie is lost, not the file.
            auto sealed = base64_decode(line.substr(value + SEALED.size()));
            auto plain = sealed ? platform::unprotect_data(*sealed) : std::nullopt;
            if (!plain) return;
            text.append(line.substr(0, value)).append(*plain);
        } else {
            text.append(line);
        }
        text += '\n';
    });
    return text;
}

std::expected<void, std::string> write_cookie_file(const std::optional<std::string>& environment,
                                                   std::string_view text) {
    std::string stored;
    std::string failure;
    for_each_line(text, [&](std::string_view line, std::size_t value) {
        if (value == std::string_view::npos || value == line.size() || !failure.empty()) {
            stored.append(line) += '\n';
            return;
        }
        auto sealed = platform::protect_data(line.substr(value));
        if (!sealed) {
            failure = sealed.error().message;
            return;
        }
        stored.append(line.substr(0, value)).append(SEALED).append(base64_encode(*sealed)) += '\n';
    });
    if (!failure.empty()) return std::unexpected(failure);
    return storage::write_data_file(cookie_file_path(environment), stored);
}

std::expected<void, std::string> move_cookie_file(const std::optional<std::string>& from,
                                                  const std::optional<std::string>& to) {
    return storage::move_data_file(cookie_file_path(from), cookie_file_path(to));
}

std::expected<void, std::string> remove_cookie_file(const std::optional<std::string>& environment) {
    return storage::remove_data_file(cookie_file_path(environment));
}

} // namespace larkspan
