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
[[nodiscard]] std::expected<std::string, std::string>
favorites_to_json(const std::vector<Favorite>& favorites);
[[nodiscard]] std::expected<std::vector<Favorite>, std::string> favorites_from_json(std::string_view text);

// Where one favorite lies in the text of a favorites file: what lets a change of one favorite keep
// the other favorites' bytes as they are. `secrets_sealed` is false when a secret field of it was
// in clear (written by hand or before secrets were protected), so it must be written afresh.
struct FavoriteSpan {
    std::size_t begin = 0; // its '{'
    std::size_t end = 0;   // past its '}'
    std::string name;
    bool secrets_sealed = true;
    bool operator==(const FavoriteSpan&) const = default;
};
// favorites_from_json, and where each favorite was found.
[[nodiscard]] std::expected<std::vector<Favorite>, std::string>
favorites_from_json(std::string_view text, std::vector<FavoriteSpan>& spans);

} // namespace larkspan
