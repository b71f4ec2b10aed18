#pragma once
// The JSON forms of the records: a compact line for the history log, an indented array for the
// favorites file, and one strict reader for both. Reader errors are one message ending in
// " at line L column C"; writers fail only when protecting a secret field fails.
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/json_reader.hpp"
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

// The field forms of these records, for the records of other files that follow the same rules.
// Writers append to `out`; a secret is written protected (its Base64 text), as the auth fields are.
void append_json_string(std::string& out, std::string_view text);
[[nodiscard]] std::expected<void, std::string> append_json_secret(std::string& out, std::string_view plain);
// The compact object of an entry, as on a history line.
[[nodiscard]] std::expected<void, std::string> append_history_entry_json(std::string& out,
                                                                         const HistoryEntry& entry);
// Readers at the cursor, with the records' messages. A secret that does not open is its text.
[[nodiscard]] JsonResult<void> read_json_text(JsonReader& r, std::string& out);
[[nodiscard]] JsonResult<void> read_json_bool(JsonReader& r, bool& out);
[[nodiscard]] JsonResult<void> read_json_secret(JsonReader& r, std::string& out);
[[nodiscard]] JsonResult<void> read_json_u64(JsonReader& r, std::uint64_t& out);
[[nodiscard]] JsonResult<void> read_json_i64(JsonReader& r, std::int64_t& out);
// An object with the given keys (at most 32): unknown keys skipped, a known one at most once, the
// first `required` present; `read_field(index)` reads the value of keys[index].
[[nodiscard]] JsonResult<void> read_json_object(JsonReader& r, std::span<const std::string_view> keys,
                                                std::size_t required, std::string_view record,
                                                const std::function<JsonResult<void>(int)>& read_field);
[[nodiscard]] JsonResult<void> read_history_entry_json(JsonReader& r, HistoryEntry& entry);

} // namespace larkspan
