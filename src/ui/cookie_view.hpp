#pragma once
// Cookies in the main window: one jar per environment and one for none, each read from its file
// in the data folder the first time a send needs it and written back when a send changed it.
#include <memory>
#include <optional>
#include <string>

#include "http/cookie_jar.hpp"

namespace larkspan::ui {

// The jar of that environment (none: of "no environment"), the same one for the whole process.
[[nodiscard]] std::shared_ptr<CookieJar> cookie_jar_for(const std::optional<std::string>& environment);
// The jar of the environment active now.
[[nodiscard]] std::shared_ptr<CookieJar> active_cookie_jar();
// Writes the jar's file if the jar changed since it was read or last written. Any thread; a
// failure is written to stderr, since it comes from a worker with nowhere else to say it.
void save_cookie_jar(const std::optional<std::string>& environment);

} // namespace larkspan::ui
