#pragma once
// File > Cookies...: the cookies of the active jar (the active environment's, or the default one
// when none is active), with Delete and Delete all, each confirmed first.
#include <cstdint>
#include <string>

#include "platform/failure.hpp"
#include "platform/xaml.hpp"

namespace larkspan::ui {

// An expiry as the list shows it: "Session" for a cookie of the session, else the local date and
// time to the minute ("2026-12-21 07:15").
[[nodiscard]] std::string cookie_expiry_text(std::int64_t expires);

[[nodiscard]] platform::Result<platform::ContentDialog> open_cookies_dialog(const platform::UIElement& anchor);

} // namespace larkspan::ui
