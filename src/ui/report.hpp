#pragma once
// The one line on stderr that a failing event handler writes.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/failure.hpp"

namespace larkspan::ui {

// Writes prefix + the failure's text + a line end, in one write.
void report_failure(std::string_view prefix, const platform::Failure& failure);
// "tab " + id + ": " + the failure's text.
void report_tab_failure(std::uint64_t tab_id, const platform::Failure& failure);

} // namespace larkspan::ui
