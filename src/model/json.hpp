#pragma once
// The JSON forms of the records: a compact line for the history log, an indented array for the
// favorites file, and one strict reader for both. Reader errors are one message ending in
// " at line L column C"; writers fail only when protecting a secret field fails.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace larkspan {

[[nodiscard]] std::expected<std::string, std::string> history_entry_to_json(const HistoryEntry& entry);
[[nodiscard]] std::expected<HistoryEntry, std::string> history_entry_from_json(std::string_view text);
[[nodiscard]] std::expected<std::string, std::string> favorites_to_json(const std::vector<Favorite>& favorites);
[[nodiscard]] std::expected<std::vector<Favorite>, std::string> favorites_from_json(std::string_view text);

} // namespace larkspan
