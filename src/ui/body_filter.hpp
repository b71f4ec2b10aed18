#pragma once
// The JSON filter under the body: a jq expression run on a worker, its results shown in place of
// the body, jq's message when it fails, the body again when the box is cleared.
#include <cstdint>
#include <string>

#include "http/jq_filter.hpp"
#include "platform/failure.hpp"
#include "ui/request_page.hpp"

namespace larkspan::ui {

// What the viewer shows for one run: the results, with jq's message after them when evaluation
// stopped early, or the message alone when the expression does not compile.
[[nodiscard]] std::string filter_result_text(const std::expected<JqOutput, std::string>& output);

// Runs the box's expression on the shown response (or shows the body again when it is empty). The
// last run wins: an earlier one still running is stopped and its result dropped.
void apply_body_filter(RequestTab& tab);

[[nodiscard]] platform::Result<void> wire_body_filter(RequestTab& tab);

} // namespace larkspan::ui
