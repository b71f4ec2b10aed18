#pragma once
// Cookies in the main window: one jar per environment and one for none, each read from its file
// in the data folder the first time a send needs it and written back when a send changed it.
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http/cookie_jar.hpp"

namespace larkspan::ui {

// The jar of that environment (none: of "no environment"), the same one for the whole process.
[[nodiscard]] std::shared_ptr<CookieJar> cookie_jar_for(const std::optional<std::string>& environment);
// The jar of the environment active now.
[[nodiscard]] std::shared_ptr<CookieJar> active_cookie_jar();
// Writes the jar's file if the jar changed since it was read or last written. Any thread; a
// failure is written to stderr, since it comes from a worker with nowhere else to say it.
void save_cookie_jar(const std::optional<std::string>& environment);
// The same for a caller that can show the failure (a jar whose file could not be read is never
// written over, and says so).
[[nodiscard]] std::expected<void, std::string> store_cookie_jar(const std::optional<std::string>& environment);

// What the environment editor's save did to the names: each jar follows its environment's new
// name, and a deleted environment's jar goes with it (file and all), so that a later environment
// of that name starts with none.
struct EnvironmentRename {
    std::string from, to;
    bool operator==(const EnvironmentRename&) const = default;
};
// Stops at the first failure, whose message names the environment; the steps before it stay done.
[[nodiscard]] std::expected<void, std::string>
follow_environment_changes(std::vector<EnvironmentRename> renames, const std::vector<std::string>& deleted);

} // namespace larkspan::ui
